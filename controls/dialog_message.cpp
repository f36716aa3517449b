/*
 * Shows a title and a text of varying length in a box that is sized anew for each text.
 * ShowMessage sets both texts, centres the box and blocks until it is dismissed. SetMessageText
 * does the layout: it wraps the text, measures it, derives the height, then places OK from the
 * bottom edge and resizes the box. Centring has to come after that, since the size may have
 * changed.
 */
#include "controls/dialog_message.h"

#include <wx/display.h>

#include <algorithm>

#include "controls/colours.h"
#include "controls/dialog_button.h"
#include "core/app_constants.h"
#include "core/language_resources.h"

namespace {

// Allocated once, in this order, when the first box is built.
struct MessageIds {
  wxWindowID panel = wxWindow::NewControlId();
  wxWindowID ok = wxWindow::NewControlId();
  wxWindowID exit = wxWindow::NewControlId();
};
const MessageIds& Ids() {
  static const MessageIds ids;
  return ids;
}

constexpr int kTextX = 20;
constexpr int kTextY = 40;
constexpr int kRightMargin = 16;
constexpr int kButtonWidth = 117;
constexpr int kButtonHeight = 30;
// Room between the text and OK, and below OK.
constexpr int kGapAboveButton = 12;
constexpr int kGapBelowButton = 13;
// Room the box leaves free on a screen too small for its text.
constexpr int kScreenMargin = 40;

}  // namespace

DialogMessage::DialogMessage(wxWindow* parent, wxWindowID id, voltrane::LanguageResources* resources,
                             const wxPoint& pos, const wxSize& size, long style)
    : CommonDialog(parent, id, resources, pos, size, style, "DIALOG_MESSAGE", Ids().panel,
                   "d_message/message_box_clean.png"),
      m_baseSize(size) {
  const wxFont title = InterfaceFont(12);
  const wxFont text = InterfaceFont(13);
  SetFont(title);
  // The y of 0 is provisional: SetMessageText places the button before the constructor ends.
  m_btnOk = AddButton(Ids().ok, "d_message", "ok", wxPoint((size.x - kButtonWidth) / 2, 0),
                      wxSize(kButtonWidth, kButtonHeight), "ID_BTN_OK");
  AddButton(Ids().exit, "d_message", "x", wxPoint(size.x - 48, 1), wxSize(47, 23), "ID_BTN_EXIT", false);
  m_titleLine = m_backgroundPanel->AddLine(wxString(), wxPoint(9, 5), ToColour(voltrane::ColourYellow), title);
  m_messageLine =
      m_backgroundPanel->AddLine(wxString(), wxPoint(kTextX, kTextY), ToColour(voltrane::ColourWhite), text);
  // There is only one answer here, so Escape and closing give the same result as OK.
  SetCancelResult(kResultOk);
  // Needs the OK button and the message line, so it comes after both are made.
  SetMessageText(wxString());

  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Finish(kResultOk); }, Ids().ok);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Finish(kResultOk); }, Ids().exit);
}

DialogMessage::~DialogMessage() = default;

void DialogMessage::SetTitleText(const wxString& text) { m_backgroundPanel->SetLineText(m_titleLine, text); }

wxString DialogMessage::GetTitleText() const { return m_backgroundPanel->GetLineText(m_titleLine); }

wxString DialogMessage::GetShownText() const { return m_backgroundPanel->GetLineText(m_messageLine); }

void DialogMessage::SetMessageText(const wxString& text) {
  m_message = text;
  SetWrappedLine(m_messageLine, text, m_baseSize.x - kTextX - kRightMargin);

  // LineHeight would count an empty text as one line, so that case is set to zero here.
  const int textHeight = text.empty() ? 0 : m_backgroundPanel->LineHeight(m_messageLine);
  // A text 100 pixels high needs 40 + 100 + 12 + 30 + 13 = 195, which puts OK at y 152, 12 below
  // the text.
  int height = std::max(m_baseSize.y, kTextY + textHeight + kGapAboveButton + kButtonHeight + kGapBelowButton);
  // GetFromWindow gives a negative value when it finds no display; the first display is used then.
  const int display = wxDisplay(static_cast<unsigned>(std::max(wxDisplay::GetFromWindow(this), 0)))
                          .GetClientArea()
                          .GetHeight();
  // The limit applies only when it leaves a positive height. OK is placed from the limited height,
  // so it stays inside the box.
  if (display > kScreenMargin) height = std::min(height, display - kScreenMargin);
  const wxSize size(m_baseSize.x, height);
  m_btnOk->Move((size.x - kButtonWidth) / 2, height - kGapBelowButton - kButtonHeight);
  ResizeBox(size);
}

void DialogMessage::ShowMessage(const wxString& title, const wxString& text) {
  SetTitleText(title);
  SetMessageText(text);
  Centre(wxBOTH);
  ShowModal();
}
