// The licence agreement: four pages, the accept choice on the last. Ends
// with 5100 when accepted with OK, 5101 on exit, close or Escape.
// Interface thread only.
#pragma once

#include "windows/options/agreement_dialog.h"

class DialogLicense : public AgreementDialog {
 public:
  // `pos` is not used; `size` is 615 x 548; `style` goes to the panels.
  DialogLicense(wxWindow* parent, wxWindowID id, const voltrane::LanguageResources* resources, const wxPoint& pos,
                const wxSize& size, long style);
  ~DialogLicense() override;
};
