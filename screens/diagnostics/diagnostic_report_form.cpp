/*
 * Builds the report form's controls on the page panel and turns its send and save buttons into
 * events for the frame. Sending first runs the refusal rules over the stored account data, the
 * note and the answers, then asks if no unit is connected; saving runs the file dialog and asks
 * before replacing. Neither handler passes the content along: Request() collects it afresh from
 * the options, the controls and the save dialog.
 */
#include "screens/diagnostics/diagnostic_report_form.h"

#include <filesystem>
#include <system_error>

#include <wx/filedlg.h>
#include <wx/richtext/richtextctrl.h>

#include "controls/btmp_button.h"
#include "controls/idle_events.h"
#include "controls/image_panel.h"
#include "controls/image_set.h"
#include "controls/my_transparent_static_text.h"
#include "controls/toggle_btmp_button.h"
#include "core/app_constants.h"
#include "core/config_store.h"
#include "core/text_helpers.h"
#include "screens/diagnostics/report_form_rules.h"
#include "screens/main/main_screen_events.h"
#include "screens/main/screen_context.h"

using namespace voltrane;

namespace {

constexpr long kButtonStyle = wxBU_AUTODRAW | wxBORDER_NONE | wxCLIP_CHILDREN;

struct Ids {
  wxWindowID up = wxWindow::NewControlId();
  wxWindowID down = wxWindow::NewControlId();
  wxWindowID send = wxWindow::NewControlId();
  wxWindowID save = wxWindow::NewControlId();
  std::array<wxWindowID, 6> checkboxes{};
  Ids() {
    for (auto& id : checkboxes) id = wxWindow::NewControlId();
  }
};
// The function-local static puts off the NewControlId calls until the first form is built; later
// forms reuse the same ids.
const Ids& FormIds() {
  static const Ids ids;
  return ids;
}

struct TextRow {
  const char* text;
  wxPoint position;
};

const TextRow kTexts[] = {
    {"In order to send the complete ZIREL's diagnostic data, please connect the ZIREL\nto Voltrane. ", {632, 124}},
    {"1. Was this your first ZIREL installation?", {632, 166}},
    {"YES", {1060, 167}},
    {"NO", {1130, 167}},
    {"2. Have you already used AEG with this ZIREL?", {632, 188}},
    {"YES", {1060, 189}},
    {"NO", {1130, 189}},
    {"3. Does the AEG fire when you press the trigger?", {632, 210}},
    {"YES", {1060, 211}},
    {"NO", {1130, 211}},
};

std::string Utf8(const wxString& text) { return text.ToStdString(wxConvUTF8); }

}  // namespace

DiagnosticReportForm::DiagnosticReportForm(ImagePanel* page, ScreenContext& context, const wxFont& font) : m_context(context) {
  const Ids& ids = FormIds();
  const LanguageResources* resources = &context.Resources();
  const wxColour white(ColourWhite.r, ColourWhite.g, ColourWhite.b);

  // The buttons get raw pointers to these sets, which is why the sets are members and not locals
  // of the constructor.
  m_imgUp = std::make_unique<ImageSet>(resources, "p_dtc", "button_up_615x97");
  m_imgDown = std::make_unique<ImageSet>(resources, "p_dtc", "button_down_615x477");
  m_imgSend = std::make_unique<ImageSet>(resources, "p_dtc", "button_sr_1034x507");
  m_imgSave = std::make_unique<ImageSet>(resources, "p_dtc", "button_stf_879x507");
  new BtmpButton(page, ids.up, m_imgUp.get(), false, wxPoint(615, 97), wxSize(555, 10), kButtonStyle,
                 wxDefaultValidator, "ID_BTN_REPORT_PAGE_UP");
  new BtmpButton(page, ids.down, m_imgDown.get(), false, wxPoint(615, 477), wxSize(555, 10), kButtonStyle,
                 wxDefaultValidator, "ID_BTN_REPORT_PAGE_DOWN");
  new BtmpButton(page, ids.send, m_imgSend.get(), true, wxPoint(1034, 507), wxSize(146, 33), kButtonStyle,
                 wxDefaultValidator, "ID_BTN_REPORT_SEND");
  new BtmpButton(page, ids.save, m_imgSave.get(), true, wxPoint(879, 507), wxSize(146, 33), kButtonStyle,
                 wxDefaultValidator, "ID_BTN_REPORT_SAVE");

  m_imgCheckbox = std::make_unique<ImageSet>(resources, "p_dtc", "checkbox");
  for (const TextRow& row : kTexts) {
    auto* text = new MyTransparentStaticText(page, wxID_ANY, wxString(), white, row.position, wxDefaultSize, 0,
                                             "staticText");
    text->SetFont(font);
    text->SetLabelText(wxString::FromUTF8(row.text));
  }
  for (int q = 0; q < 3; ++q) {
    for (int box = 0; box < 2; ++box) {
      // YES sits at the even index and NO at the odd one. For q = 1 these are 2 and 3, both at y =
      // 167 + 22 = 189, level with their labels in kTexts.
      const std::size_t i = static_cast<std::size_t>(q * 2 + box);
      const wxString name = wxString::Format("ID_BTN_QUESTION%d_CHECKBOX%d", q + 1, box + 1);
      m_checkboxes[i] = new ToggleBtmpButton(page, ids.checkboxes[i], m_imgCheckbox.get(), true, 1,
                                             wxPoint(box == 0 ? 1040 : 1110, 167 + 22 * q), wxSize(15, 15),
                                             kButtonStyle, wxDefaultValidator, name);
      // The lambda copies q and box because the loop variables are gone when a click arrives.
      // Binding on the page works since button events are command events and travel up from the
      // box to its parent.
      page->Bind(wxEVT_BUTTON, [this, q, box](wxCommandEvent&) { OnAnswer(q, box == 0); }, ids.checkboxes[i]);
    }
  }

  // The placeholder is ordinary content of the box, not a hint, so GetValue() returns it until the
  // box first gets the focus.
  m_concern = new wxRichTextCtrl(page, wxID_ANY, kConcernPlaceholder, wxPoint(624, 235), wxSize(535, 235),
                                 wxRE_MULTILINE | wxTE_NO_VSCROLL | wxBORDER_NONE | wxCLIP_CHILDREN,
                                 wxDefaultValidator, "text");
  WantIdleEvents(*m_concern);  // the box lays itself out and places its caret at idle time
  m_concern->SetFont(font);
  m_concern->SetBackgroundColour(*wxBLACK);
  m_concern->SetForegroundColour(*wxWHITE);
  // Starts from the current basic style so that only the colour and spacing change. Line spacing
  // counts in tenths of a line: 10 is normal, so 8 asks for a tighter one.
  wxRichTextAttr attr = m_concern->GetBasicStyle();
  attr.SetTextColour(*wxWHITE);
  attr.SetLineSpacing(8);
  m_concern->SetBasicStyle(attr);
  // Clears the box only while it holds exactly the placeholder, so a note already typed survives
  // later focus changes. Skip() lets the control's own focus handling run as well.
  m_concern->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
    if (m_concern->GetValue() == kConcernPlaceholder) m_concern->SetValue(wxString());
    event.Skip();
  });

  // Made once and kept between saves, so that the chosen path can still be read from it after it
  // has closed.
  m_saveDialog = new wxFileDialog(&context.ScreenWindow(), wxGetTranslation("Select file"), wxString(),
                                                "report.txt", wxGetTranslation("Txt files (*.txt)|*.txt"),
                                                // GTK's own overwrite question would ask about the name as
                                                // typed, not the file with its ".txt" added: OnSave asks.
                                                wxFD_SAVE, wxDefaultPosition, wxDefaultSize,
                                                "wxFileDialog");
  // The default runner blocks until the user closes the dialog. SetSaveDialogRunner can replace
  // it; OnSave takes a result other than wxID_OK as a cancel.
  m_runSaveDialog = [](wxFileDialog& dialog) { return dialog.ShowModal(); };

  page->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSend(); }, ids.send);
  page->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSave(); }, ids.save);
}

// The weak reference reads as null once the window tree has destroyed the dialog, so it is not
// destroyed twice. Destroy() is used in place of delete because wx may still have events pending
// for a top-level window.
DiagnosticReportForm::~DiagnosticReportForm() {
  if (m_saveDialog) m_saveDialog->Destroy();
}

// State 0 is a ticked box, as OnAnswer sets it. Question 2 looks at boxes 4 and 5, YES first; when
// neither is ticked the answer is ReportAnswerNone.
int DiagnosticReportForm::Answer(int question) const {
  if (question < 0 || question > 2) return ReportAnswerNone;
  const std::size_t i = static_cast<std::size_t>(question * 2);
  if (m_checkboxes[i]->GetState() == 0) return ReportAnswerYes;
  if (m_checkboxes[i + 1]->GetState() == 0) return ReportAnswerNo;
  return ReportAnswerNone;
}

// Makes the two boxes of a question act like radio buttons: the chosen one goes to 0, its partner
// to 1. Both are set outright whatever they were, so this handler never returns a question to
// unanswered.
void DiagnosticReportForm::OnAnswer(int question, bool yes) {
  const std::size_t i = static_cast<std::size_t>(question * 2);
  m_checkboxes[i]->SetState(yes ? 0 : 1);
  m_checkboxes[i + 1]->SetState(yes ? 1 : 0);
}

ReportRequest DiagnosticReportForm::Request(bool send) const {
  const ConfigStore& config = m_context.Config();
  ReportRequest request;
  request.m_send = send;
  request.m_name = Utf8(config.GetConfigValue(E_Config_FirstAndLastName));
  request.m_nickName = Utf8(config.GetConfigValue(E_Config_NickName));
  request.m_email = Utf8(config.GetConfigValue(E_Config_Email));
  const std::int32_t country = StringToInt(Utf8(config.GetConfigValue(E_Config_Country)));
  // Without a lookup function, or when it returns an empty name, the country becomes "Other", so
  // the field is never blank.
  request.m_country = m_countryName ? m_countryName(country) : std::string();
  if (request.m_country.empty()) request.m_country = "Other";
  request.m_note = Utf8(m_concern->GetValue());
  for (int q = 0; q < 3; ++q) request.m_answers[static_cast<std::size_t>(q)] = Answer(q);
  // This must go through the same ReportSavePath call as OnSave, or the file written could differ
  // from the one the user was asked about. A send leaves m_savePath as it was.
  if (!send && m_saveDialog) request.m_savePath = ReportSavePath(Utf8(m_saveDialog->GetPath()));
  return request;
}

void DiagnosticReportForm::OnSend() {
  const ConfigStore& config = m_context.Config();
  ReportFormEntries entries;
  entries.email = Utf8(config.GetConfigValue(E_Config_Email));
  // The rules get the stored text, not the name that Request() makes of it, where a blank would
  // already have turned into "Other".
  entries.country = Utf8(config.GetConfigValue(E_Config_Country));
  entries.concern = Utf8(m_concern->GetValue());
  for (int q = 0; q < 3; ++q) entries.answers[static_cast<std::size_t>(q)] = Answer(q);
  const std::string refusal = ReportSendRefusal(entries);
  // An empty text means the entries may be sent. Otherwise it is the message to show, and the form
  // keeps its content so the user can correct it.
  if (!refusal.empty()) {
    // The page cannot read the line's colour; form messages take the
    // colour of the program's own status texts.
    m_context.SetStatus(wxString::FromUTF8(refusal), wxColour(ColourYellow.r, ColourYellow.g, ColourYellow.b));
    return;
  }
  // Asked only after the entries have passed, so nobody has to answer this for a report that would
  // be refused anyway. With a unit connected the short circuit skips the question.
  if (!m_context.Identity().IsUnit() &&
      !m_context.Ask("Send report", "ZIREL is not connected. Would you like to\nsend report without diagnostic data?"))
    return;
  m_context.Raise(EVT_MS_REPORT_SEND);
}

void DiagnosticReportForm::OnSave() {
  // A dialog already destroyed by the window tree ends the save just as a cancel does.
  if (!m_saveDialog || m_runSaveDialog(*m_saveDialog) != wxID_OK) return;
  const std::string path = ReportSavePath(Utf8(m_saveDialog->GetPath()));
  std::error_code ec;
  // symlink_status looks at the link itself, so a dangling link also counts as taken, where
  // exists(path) would follow it and find nothing. Passing ec keeps a failed lookup from throwing
  // out of the event handler.
  const bool taken = !path.empty() && std::filesystem::exists(std::filesystem::symlink_status(path, ec));
  // A "no" (or a question ended by the program's close) saves nothing.
  if (taken && !m_context.Ask("Save report", wxString::FromUTF8(ReportReplaceQuestion(path)))) return;
  m_context.Raise(EVT_MS_REPORT_SAVE);
}
