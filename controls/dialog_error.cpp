#include "controls/dialog_error.h"

#include "controls/colours.h"
#include "controls/dialog_button.h"
#include "core/app_constants.h"
#include "core/language_resources.h"

namespace {

// Allocated once, in this order, when the first box is built.
struct ErrorIds {
  wxWindowID panel = wxWindow::NewControlId();
  wxWindowID abort = wxWindow::NewControlId();
  wxWindowID exit = wxWindow::NewControlId();
};
const ErrorIds& Ids() {
  static const ErrorIds ids;
  return ids;
}

}  // namespace

DialogError::DialogError(wxWindow* parent, wxWindowID id, voltrane::LanguageResources* resources,
                         const wxPoint& pos, const wxSize& size, long style)
    : CommonDialog(parent, id, resources, pos, size, style, "DIALOG_ERROR", Ids().panel,
                   "d_error/error_box_clean.png") {
  const wxFont fontA = InterfaceFont(11);
  const wxFont fontB = InterfaceFont(12);
  SetFont(fontA);
  AddButton(Ids().abort, "d_error", "abort", wxPoint(111, 120), wxSize(117, 30), "ID_BTN_ABORT");
  AddButton(Ids().exit, "d_error", "x", wxPoint(293, 1), wxSize(47, 23), "ID_BTN_EXIT");
  const wxColour yellow = ToColour(voltrane::ColourYellow);
  const wxColour white = ToColour(voltrane::ColourWhite);
  m_backgroundPanel->AddLine(resources->GetText(14), wxPoint(9, 5), yellow, fontA);
  m_errorLine = m_backgroundPanel->AddLine(wxString(), wxPoint(20, 37), yellow, fontB);
  m_backgroundPanel->AddLine(resources->GetText(15), wxPoint(20, 72), white, fontA);
  m_backgroundPanel->AddLine(resources->GetText(16), wxPoint(20, 90), white, fontA);

  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Finish(kResultNo); }, Ids().abort);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Finish(kResultNo); }, Ids().exit);
}

DialogError::~DialogError() = default;

void DialogError::SetErrorMessage(const wxString& text) { m_backgroundPanel->SetLineText(m_errorLine, text); }

wxString DialogError::GetErrorMessage() const { return m_backgroundPanel->GetLineText(m_errorLine); }

int DialogError::ShowOnRequest() {
  if (m_isActive) return 0;
  m_isActive = true;
  Centre(wxBOTH);
  const int result = ShowModal();
  if (result == kResultNo) m_isActive = false;
  return result;
}

void DialogError::EndOnRequest() {
  if (!m_isActive) return;
  m_isActive = false;
  if (IsModal()) EndModal(kResultEndedByOwner);
}
