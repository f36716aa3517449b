// The privacy policy with its two consents: five pages, the accept choice
// on the last. Ends with 5100 when accepted with OK, 5101 on exit, close or
// Escape. SetConsentMode(false) turns it for good into a view-only reader
// of the policy (the account window's privacy-policy link): no choice, no
// OK, the close button looking like OK (and still ending with 5101), and
// page 0. Interface thread only.
#pragma once

#include "windows/options/agreement_dialog.h"

class DialogPrivacy : public AgreementDialog {
 public:
  // `pos` is not used; `size` is 615 x 548; `style` goes to the panels.
  DialogPrivacy(wxWindow* parent, wxWindowID id, const voltrane::LanguageResources* resources, const wxPoint& pos,
                const wxSize& size, long style);
  ~DialogPrivacy() override;

  // false: view-only (above). true: shows the choice again and changes
  // nothing else.
  void SetConsentMode(bool consent);
  bool InConsentMode() const { return m_consent; }
  // The account window's privacy-policy link: centres the dialog on its
  // parent, turns it view-only and runs it modally; the result (always
  // 5101) means nothing.
  void ShowPolicyOnly();

 private:
  bool m_consent = true;
};
