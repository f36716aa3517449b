/*
 * Builds the error box, fits it to the failure text and keeps track of whether it is up.
 * SetErrorMessage wraps the text into its background line, then Arrange measures the result and
 * shifts what lies below it. ShowOnRequest blocks in the modal loop, while EndOnRequest is called
 * from inside that loop to end it. The two share m_isActive, which keeps a second request from
 * opening the box again.
 */
#include "controls/dialog_error.h"


#include <algorithm>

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
// Built on the first call, so the constructor can already use it for the base class's arguments;
// later boxes get the same identifiers.
const ErrorIds& Ids() {
  static const ErrorIds ids;
  return ids;
}

// The box's layout at its own size; a failure text of more lines than fit
// above the first fixed line moves everything below it down.
constexpr int kWidth = 341;
constexpr int kHeight = 163;
constexpr int kTextX = 20;
constexpr int kErrorY = 37;
constexpr int kMessage1Y = 72;
constexpr int kMessage2Y = 90;
constexpr int kAbortY = 120;
constexpr int kRightMargin = 16;
constexpr int kGapAboveMessage = 4;

}  // namespace

DialogError::DialogError(wxWindow* parent, wxWindowID id, voltrane::LanguageResources* resources,
                         const wxPoint& pos, const wxSize& size, long style)
    : CommonDialog(parent, id, resources, pos, size, style, "DIALOG_ERROR", Ids().panel,
                   "d_error/error_box_clean.png"),
      m_baseSize(size) {
  const wxFont fontA = InterfaceFont(11);
  const wxFont fontB = InterfaceFont(12);
  SetFont(fontA);
  m_btnAbort = AddButton(Ids().abort, "d_error", "abort", wxPoint(111, kAbortY), wxSize(117, 30), "ID_BTN_ABORT");
  AddButton(Ids().exit, "d_error", "x", wxPoint(293, 1), wxSize(47, 23), "ID_BTN_EXIT", false);
  const wxColour yellow = ToColour(voltrane::ColourYellow);
  const wxColour white = ToColour(voltrane::ColourWhite);
  m_backgroundPanel->AddLine(resources->GetText(14), wxPoint(9, 5), yellow, fontA);
  m_errorLine = m_backgroundPanel->AddLine(wxString(), wxPoint(kTextX, kErrorY), yellow, fontB);
  m_message1Line = m_backgroundPanel->AddLine(resources->GetText(15), wxPoint(kTextX, kMessage1Y), white, fontA);
  m_message2Line = m_backgroundPanel->AddLine(resources->GetText(16), wxPoint(kTextX, kMessage2Y), white, fontA);

  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Finish(kResultNo); }, Ids().abort);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Finish(kResultNo); }, Ids().exit);
}

DialogError::~DialogError() = default;

void DialogError::SetErrorMessage(const wxString& text) {
  m_errorMessage = text;
  // At a width of 341 this leaves 305 pixels for the text.
  SetWrappedLine(m_errorLine, text, std::max(m_baseSize.x, kWidth) - kTextX - kRightMargin);
  Arrange();
}

void DialogError::Arrange() {
  // The room is 72 - 37 - 4 = 31 pixels. A text 45 high gives 14 extra: the fixed lines go to y 86
  // and 104, ABORT to 134, and a box of 163 becomes 177.
  const int room = kMessage1Y - kErrorY - kGapAboveMessage;
  const int extra = std::max(0, m_backgroundPanel->LineHeight(m_errorLine) - room);
  if (extra == m_extraHeight) return;
  m_extraHeight = extra;
  // The places are computed from the constants, not from where things stand now, so repeated
  // messages do not add up and a shorter text brings the box back.
  m_backgroundPanel->MoveLine(m_message1Line, wxPoint(kTextX, kMessage1Y + extra));
  m_backgroundPanel->MoveLine(m_message2Line, wxPoint(kTextX, kMessage2Y + extra));
  m_btnAbort->Move(m_btnAbort->GetPosition().x, kAbortY + extra);
  ResizeBox(wxSize(m_baseSize.x, std::max(m_baseSize.y, kHeight) + extra));
}

wxString DialogError::GetErrorMessage() const { return m_errorMessage; }

int DialogError::ShowOnRequest() {
  if (m_isActive) return 0;
  // Marked before the modal loop starts, because requests handled inside that loop read the mark.
  m_isActive = true;
  Centre(wxBOTH);
  const int result = ShowModal();
  // When the owner ended the box, EndOnRequest has already cleared the mark.
  if (result == kResultNo) m_isActive = false;
  return result;
}

void DialogError::EndOnRequest() {
  if (!m_isActive) return;
  m_isActive = false;
  // The mark can be set while no modal loop is running, and EndModal is valid only inside one.
  if (IsModal()) EndModal(kResultEndedByOwner);
}
