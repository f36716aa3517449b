// The notice shown before a manual change of the selector switching points:
// OK, CANCEL, a close button and a "DON'T SHOW AGAIN" tick box. ShowModal
// ends with 5103 (OK while ticked), 5104 (OK while not ticked) or 16
// (CANCEL, the close button, closing, Escape). The tick keeps its state
// between showings. The keyboard starts on CANCEL (Enter changes nothing);
// Tab moves through the tick box, CANCEL and OK, and Space ticks the box.
// Interface thread only.
#pragma once

#include <memory>

#include "controls/common_dialog.h"

class ToggleBtmpButton;
class ImageSet;

class DialogSelectorWarning : public CommonDialog {
 public:
  static constexpr int kResultOkRemember = 5103;
  static constexpr int kResultOk = 5104;
  static constexpr int kResultCancel = 16;

  // `resources` must outlive the dialog.
  DialogSelectorWarning(wxWindow* parent, wxWindowID id, const voltrane::LanguageResources* resources,
                        const wxPoint& pos = wxPoint(0, 0), const wxSize& size = wxSize(340, 238), long style = 0);
  ~DialogSelectorWarning() override;

  bool IsActive() override { return false; }
  bool Ticked() const;
  ToggleBtmpButton* CheckBox() const { return m_checkBox; }

 private:
  void OnBtnOkClick(wxCommandEvent& event);
  void OnBtnCheckboxClick(wxCommandEvent& event);

  std::unique_ptr<ImageSet> m_checkBoxImages;
  ToggleBtmpButton* m_checkBox = nullptr;
};
