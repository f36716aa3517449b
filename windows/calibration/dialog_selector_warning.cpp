/*
 * Builds a modal notice over a background picture and turns the ways of leaving it into three
 * result codes. CANCEL and the close button finish with the cancel code, while OK reads the tick
 * box at that moment and picks one of two codes. The tick is held by the tick box control alone,
 * and nothing here writes it to a setting, so remembering the choice is left to whoever reads the
 * result.
 */
#include "windows/calibration/dialog_selector_warning.h"

#include "controls/colours.h"
#include "controls/dialog_button.h"
#include "controls/image_set.h"
#include "controls/toggle_btmp_button.h"
#include "core/app_constants.h"
#include "core/language_resources.h"

namespace {

struct Ids {
  wxWindowID panel = wxWindow::NewControlId();
  wxWindowID cancel = wxWindow::NewControlId();
  wxWindowID ok = wxWindow::NewControlId();
  wxWindowID exit = wxWindow::NewControlId();
  wxWindowID checkbox = wxWindow::NewControlId();
};
// The ids are drawn on the first call, when the first dialog is built, and later dialogs use the
// same set again.
const Ids& TheIds() {
  static const Ids ids;
  return ids;
}

}  // namespace

// CommonDialog keeps a non-const pointer for its buttons' use only; nothing
// here writes to the resources.
DialogSelectorWarning::DialogSelectorWarning(wxWindow* parent, wxWindowID id,
                                             const voltrane::LanguageResources* resources, const wxPoint& pos,
                                             const wxSize& size, long style)
    : CommonDialog(parent, id, const_cast<voltrane::LanguageResources*>(resources), pos, size, style,
                   "DIALOG_SELECTOR_WARNING", TheIds().panel, "d_sel_warn/bg.png") {
  const Ids& ids = TheIds();
  const wxFont font12 = InterfaceFont(12);
  const wxFont font14 = InterfaceFont(14);
  SetFont(font12);
  m_backgroundPanel->AddLine("Notice!", wxPoint(9, 5), ToColour(voltrane::ColourYellow), font12);
  m_backgroundPanel->AddLine("This function is for advanced users.\nIt allows to adjust the selector\nswitching "
                             "points manually.",
                             wxPoint(30, 56), ToColour(voltrane::ColourWhite), font14);
  m_backgroundPanel->AddLine("DON'T SHOW AGAIN", wxPoint(50, 150), ToColour(voltrane::ColourWhite), font12);
  // The tick box is given a bare pointer to these images, so a member owns them and they outlast
  // the constructor.
  m_checkBoxImages = std::make_unique<ImageSet>(resources, "d_sel_warn", "checkbox");
  m_checkBox = new ToggleBtmpButton(m_backgroundPanel, ids.checkbox, m_checkBoxImages.get(), true, 1,
                                    wxPoint(30, 150), wxSize(15, 15), wxBORDER_NONE, wxDefaultValidator,
                                    "ID_BTN_CHECKBOX");
  DialogButton* cancel =
      AddButton(ids.cancel, "d_sel_warn", "btn_cancel", wxPoint(11, 196), wxSize(152, 30), "ID_BTN_CANCEL");
  DialogButton* ok = AddButton(ids.ok, "d_sel_warn", "btn_ok", wxPoint(177, 196), wxSize(152, 30), "ID_BTN_OK");
  AddButton(ids.exit, "d_sel_warn", "x", wxPoint(292, 1), wxSize(47, 23), "ID_BTN_EXIT", false);
  SetTabOrder({m_checkBox, cancel, ok});
  // OK goes on to move a switching point of the unit: a stray Enter must
  // not do that.
  SetDefaultButton(cancel);
  SetCancelResult(kResultCancel);

  // The buttons sit on the background panel. Their command events climb from there to the dialog,
  // where the id picks the handler.
  Bind(wxEVT_BUTTON, &DialogSelectorWarning::OnBtnOkClick, this, ids.ok);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Finish(kResultCancel); }, ids.cancel);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Finish(kResultCancel); }, ids.exit);
  Bind(wxEVT_BUTTON, &DialogSelectorWarning::OnBtnCheckboxClick, this, ids.checkbox);
}

DialogSelectorWarning::~DialogSelectorWarning() = default;

// State 0 of the control is the ticked one, the reverse of what a reader might expect.
bool DialogSelectorWarning::Ticked() const { return m_checkBox->GetState() == 0; }

// Earlier ticking does not count: ticked and then unticked before OK gives 5104, not 5103.
void DialogSelectorWarning::OnBtnOkClick(wxCommandEvent&) { Finish(Ticked() ? kResultOkRemember : kResultOk); }

// Flips between the two states: from 1 (not ticked) a click gives 0 (ticked), and the next click
// gives 1 again.
void DialogSelectorWarning::OnBtnCheckboxClick(wxCommandEvent&) { m_checkBox->SetState(m_checkBox->GetState() == 0 ? 1 : 0); }
