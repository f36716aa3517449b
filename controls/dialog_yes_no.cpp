/*
 * Asks a question with two possible answers and reports the choice as the result of the modal
 * loop. The constructor lays out the buttons and two text lines, and ties each button to a Finish
 * call with its result. The text methods pass straight through to the background panel, which
 * holds the only copy of both texts.
 */
#include "controls/dialog_yes_no.h"

#include "controls/colours.h"
#include "controls/dialog_button.h"
#include "core/app_constants.h"
#include "core/language_resources.h"

namespace {

// Allocated once, in this order, when the first box is built.
struct YesNoIds {
  wxWindowID panel = wxWindow::NewControlId();
  wxWindowID yes = wxWindow::NewControlId();
  wxWindowID no = wxWindow::NewControlId();
  wxWindowID exit = wxWindow::NewControlId();
};
// The identifiers are created on the first call and shared by later boxes; each dialog binds its
// handlers on itself, so their events do not mix.
const YesNoIds& Ids() {
  static const YesNoIds ids;
  return ids;
}

}  // namespace

DialogYesNo::DialogYesNo(wxWindow* parent, wxWindowID id, voltrane::LanguageResources* resources,
                         const wxPoint& pos, const wxSize& size, long style)
    : CommonDialog(parent, id, resources, pos, size, style, "DIALOG_YESNO", Ids().panel,
                   "d_yesno/yesno_box_clean.png") {
  const wxFont fontA = InterfaceFont(12);
  const wxFont fontB = InterfaceFont(14);
  SetFont(fontA);
  // Yes is added before No, which puts it first in the Tab order although No is the default.
  AddButton(Ids().yes, "d_yesno", "y", wxPoint(37, 120), wxSize(117, 30), "ID_BTN_YES");
  DialogButton* no = AddButton(Ids().no, "d_yesno", "n", wxPoint(188, 120), wxSize(117, 30), "ID_BTN_NO");
  AddButton(Ids().exit, "d_yesno", "x", wxPoint(293, 1), wxSize(47, 23), "ID_BTN_EXIT", false);
  // Every question asks before something is reset, cleared, written or
  // aborted: a stray Enter must not do it.
  SetDefaultButton(no);
  const wxColour yellow = ToColour(voltrane::ColourYellow);
  m_titleLine = m_backgroundPanel->AddLine(wxString(), wxPoint(9, 5), yellow, fontA);
  m_messageLine = m_backgroundPanel->AddLine(wxString(), wxPoint(20, 46), yellow, fontB);

  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Finish(kResultYes); }, Ids().yes);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Finish(kResultNo); }, Ids().no);
  // X gives the same result as No, so a caller cannot tell a dismissed question from a refused
  // one.
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Finish(kResultNo); }, Ids().exit);
}

DialogYesNo::~DialogYesNo() = default;

void DialogYesNo::SetTitleText(const wxString& text) { m_backgroundPanel->SetLineText(m_titleLine, text); }
// The text is shown as given, without wrapping, and the box keeps its size; a text of several
// lines must bring its own line breaks.
void DialogYesNo::SetMessageText(const wxString& text) { m_backgroundPanel->SetLineText(m_messageLine, text); }
wxString DialogYesNo::GetTitleText() const { return m_backgroundPanel->GetLineText(m_titleLine); }
wxString DialogYesNo::GetMessageText() const { return m_backgroundPanel->GetLineText(m_messageLine); }
