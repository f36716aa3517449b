/*
 * Builds the trouble-code page once, hidden, and then changes it from two sides: the unit's
 * records and the user's clicks. A record goes through OnNotification to UpdateDtcView, which
 * relights lamps and may switch the generation; a lamp click goes through OnLamp, which moves the
 * highlighted frame and loads that code's texts. The two meet in m_generation, which records set
 * and clicks read. The panel's controls borrow pictures and image sets that this object owns, so
 * the panel has to be destroyed before them.
 */
#include "screens/diagnostics/dtc_page.h"

#include <wx/log.h>
#include <wx/richtext/richtextctrl.h>

#include "controls/btmp_button.h"
#include "controls/colours.h"
#include "controls/idle_events.h"
#include "controls/image_panel.h"
#include "controls/image_set.h"
#include "controls/my_transparent_static_text.h"
#include "controls/picture_file.h"
#include "core/app_constants.h"
#include "core/language_resources.h"
#include "core/text_file_reader.h"
#include "platform/trace.h"
#include "screens/main/main_screen_events.h"
#include "screens/main/screen_context.h"

using namespace voltrane;

namespace {

constexpr long kButtonStyle = wxBU_AUTODRAW | wxBORDER_NONE | wxCLIP_CHILDREN;

// Built on the first call of DtcIds() and kept from then on, so a page built a second time gets
// the same identifiers.
struct Ids {
  wxWindowID page = wxWindow::NewControlId();
  wxWindowID clear = wxWindow::NewControlId();
  std::array<wxWindowID, kDtcCodeCount> lamps{};
  Ids() {
    for (auto& id : lamps) id = wxWindow::NewControlId();
  }
};
const Ids& DtcIds() {
  static const Ids ids;
  return ids;
}

// The explanation boxes show text only: no typing, no focus, and (unlike a
// disabled control) no greyed letters.
class ExplanationBox : public wxRichTextCtrl {
 public:
  ExplanationBox(wxWindow* parent, const wxPoint& pos)
      : wxRichTextCtrl(parent, wxID_ANY, wxString(), pos, wxSize(250, 186),
                       wxRE_MULTILINE | wxRE_READONLY | wxTE_NO_VSCROLL | wxBORDER_NONE | wxCLIP_CHILDREN,
                       wxDefaultValidator, "text") {
    WantIdleEvents(*this);  // the box lays itself out and places its caret at idle time
  }
  bool AcceptsFocus() const override { return false; }
  bool AcceptsFocusFromKeyboard() const override { return false; }
};

// The result points at the argument itself, so pass a bitmap that outlives the control using it,
// as the members here do; a picture that did not load becomes null.
const wxBitmap* Shown(const wxBitmap& bitmap) { return bitmap.IsOk() ? &bitmap : nullptr; }

// The pixel height is set after the point size and replaces it: the letters come out 13 pixels
// high.
wxFont InterfaceFont(int points) {
  wxFont font(points, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, InterfaceFontFace);
  font.SetPixelSize(wxSize(0, 13));
  return font;
}

// Every line of an explanation list, empty ones included, so that entries
// keep their indexes; an unreadable file gives an empty list.
std::vector<std::string> ReadShortTexts(const LanguageResources& resources, const std::string& fileName) {
  std::vector<TextLine> lines;
  std::vector<std::string> texts;
  if (!ReadTextFileLines(resources.ResourcePath(E_Resource_Texts, fileName), lines)) return texts;
  for (TextLine& line : lines) texts.push_back(DtcShortTextLine(std::move(line.text)));
  return texts;
}

}  // namespace

// Keeps a reference to the context, which must therefore outlive the page.
DtcPage::DtcPage(wxWindow* pageHost, ScreenContext& context) : m_context(context) { Build(pageHost); }

DtcPage::~DtcPage() {
  // The weak reference turns null if the host has already destroyed the panel, which prevents a
  // second Destroy. The destructor's body runs before the members go, so the controls die while
  // their pictures still exist.
  if (m_panelRef) m_panelRef->Destroy();
}

void DtcPage::Build(wxWindow* pageHost) {
  const LanguageResources& resources = m_context.Resources();
  // Silences wxWidgets' log messages until Build returns, so a picture that cannot be loaded
  // raises no message box.
  wxLogNull quiet;
  m_bmpPage = LoadPicture(resources, "p_dtc/bg.png");
  m_page = new ImagePanel(pageHost, DtcIds().page, Shown(m_bmpPage), wxPoint(0, 0), wxSize(1200, 554),
                          m_context.ScreenStyle());
  m_bmpFrameNormal = LoadPicture(resources, "p_dtc/err_n.png");
  m_bmpFrameSelected = LoadPicture(resources, "p_dtc/err_a.png");
  // Needs both frame pictures loaded above, since it hands out pointers to them.
  BuildLamps();
  m_fontBoxes = InterfaceFont(9);
  m_fontTexts = InterfaceFont(10);
  m_shortTextsV2 = ReadShortTexts(resources, "DTC_V2_EXP_ALL.txt");
  m_shortTextsV3 = ReadShortTexts(resources, "DTC_V3_EXP_ALL.txt");
  // Comes after the fonts and the short-text lists because it sets those fonts and ends by showing
  // the first code's texts.
  BuildExplanations();

  m_imgClear = std::make_unique<ImageSet>(&resources, "p_dtc", "btn_resetdtc_v2");
  m_btnClear = new BtmpButton(m_page, DtcIds().clear, m_imgClear.get(), true, wxPoint(469, 258), wxSize(113, 45),
                              kButtonStyle, wxDefaultValidator, "ID_BTN_CLEAR_DTC");
  m_page->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnClear(); }, DtcIds().clear);

  m_form = std::make_unique<DiagnosticReportForm>(m_page, m_context, m_fontTexts);
  m_panelRef = m_page;
  m_page->Hide();
}

void DtcPage::BuildLamps() {
  const LanguageResources* resources = &m_context.Resources();
  const long frameStyle = m_context.ScreenStyle() | wxTRANSPARENT_WINDOW;
  for (int code = 0; code < kDtcCodeCount; ++code) {
    const DtcCodeRow& row = DtcCodes()[static_cast<std::size_t>(code)];
    Lamp& lamp = m_lamps[static_cast<std::size_t>(code)];
    // Code 0 starts with the selected frame to match m_selected = 0; Select() does nothing for the
    // code already selected and would not draw it later.
    lamp.frame = new ImagePanel(m_page, wxID_ANY, Shown(code == 0 ? m_bmpFrameSelected : m_bmpFrameNormal),
                                wxPoint(row.frameX, row.frameY), wxSize(83, 38), frameStyle);
    // Both picture sets live as long as the lamp, so a record only has to switch the button from
    // one to the other.
    lamp.onImages = std::make_unique<ImageSet>(resources, "p_dtc", DtcPictureBase(code, true));
    lamp.offImages = std::make_unique<ImageSet>(resources, "p_dtc", DtcPictureBase(code, false));
    const wxWindowID id = DtcIds().lamps[static_cast<std::size_t>(code)];
    // The button sits 2 pixels inside its frame on each side (83 - 79 = 4, 38 - 34 = 4), which
    // leaves the frame picture visible as a border.
    lamp.button = new BtmpButton(lamp.frame, id, lamp.offImages.get(), true, wxPoint(2, 2), wxSize(79, 34),
                                 kButtonStyle, wxDefaultValidator, DtcWindowName(code));
    // The page starts as V2, so the V3-only codes stay hidden until a record names V3.
    if (code >= kDtcE16) lamp.frame->Hide();
    // Button events travel up from the lamp's button through its frame, so one binding by
    // identifier on the page is enough.
    m_page->Bind(wxEVT_BUTTON, [this, code](wxCommandEvent&) { OnLamp(code); }, id);
  }
}

void DtcPage::BuildExplanations() {
  const auto text = [this](const wxPoint& pos, const Rgb& colour) {
    auto* t = new MyTransparentStaticText(m_page, wxID_ANY, wxString(), ToColour(colour), pos, wxDefaultSize, 0,
                                          "staticText");
    t->SetFont(m_fontTexts);
    return t;
  };
  text(wxPoint(32, 255), ColourYellow)->SetLabelText("DTC CODE:");
  text(wxPoint(32, 275), ColourYellow)->SetLabelText("EXPLANATION:");
  m_codeText = text(wxPoint(145, 255), ColourWhite);
  m_shortText = text(wxPoint(145, 275), ColourWhite);

  // Goes over the addresses of the two members, so the same steps create and store first the
  // reason box, then the remedy box.
  for (wxRichTextCtrl** box : {&m_reasonText, &m_remedyText}) {
    *box = new ExplanationBox(m_page, box == &m_reasonText ? wxPoint(40, 340) : wxPoint(322, 340));
    (*box)->SetFont(m_fontBoxes);
    (*box)->SetEditable(false);
    (*box)->SetBackgroundColour(*wxBLACK);
    // Starts from the box's present style so that only colour and line spacing change.
    wxRichTextAttr attr = (*box)->GetBasicStyle();
    attr.SetTextColour(*wxWHITE);
    // wxWidgets counts line spacing in tenths, with 10 for single spacing; 8 asks for slightly
    // tighter lines.
    attr.SetLineSpacing(8);
    (*box)->SetBasicStyle(attr);
  }
  // Shows code 0 directly instead of through OnLamp, since its frame is already the selected one.
  m_codeText->SetLabelText("UVP1");
  ShowTexts(0, DtcGeneration::V2);
}

wxWindow* DtcPage::Panel() { return m_page; }

std::vector<NotificationType> DtcPage::HandledNotifications() const { return {NotificationType::EVT_WK_DTC_VIEW}; }

void DtcPage::OnNotification(const Notification& notification) {
  // A notification that carries other data gives null here and is ignored.
  if (const auto* data = notification.As<DtcEventData>()) UpdateDtcView(data->flags, data->codes);
}

int DtcPage::ReportAnswer(int question) const { return m_form->Answer(question); }

ReportRequest DtcPage::ReportForm(bool send) const { return m_form->Request(send); }

void DtcPage::SetCountryName(DiagnosticReportForm::CountryName countryName) { m_form->SetCountryName(std::move(countryName)); }

// A code outside the table counts as unlit instead of indexing past the lamps.
bool DtcPage::LampLit(int code) const {
  return code >= 0 && code < kDtcCodeCount && m_lamps[static_cast<std::size_t>(code)].lit;
}

wxWindow* DtcPage::LampFrame(int code) const {
  return code >= 0 && code < kDtcCodeCount ? m_lamps[static_cast<std::size_t>(code)].frame : nullptr;
}

wxString DtcPage::CodeText() const { return m_codeText->GetLabelText(); }
wxString DtcPage::ShortText() const { return m_shortText->GetLabelText(); }
wxString DtcPage::ReasonText() const { return m_reasonText->GetValue(); }
wxString DtcPage::RemedyText() const { return m_remedyText->GetValue(); }

// Changes lamps and layout only. The selected code and its texts stay, even when that code's lamp
// goes out.
void DtcPage::UpdateDtcView(std::uint8_t flags, const std::array<std::uint8_t, 5>& bits) {
  const DtcViewChange change = DtcViewOf(flags, bits);
  for (int code = 0; code < kDtcCodeCount; ++code) {
    const auto& lit = change.lit[static_cast<std::size_t>(code)];
    // Tests whether the record says anything about this lamp, not whether it is lit: a stored
    // false passes and unlights it.
    if (!lit) continue;
    Lamp& lamp = m_lamps[static_cast<std::size_t>(code)];
    lamp.lit = *lit;
    lamp.button->SetImages(*lit ? lamp.onImages.get() : lamp.offImages.get());
  }
  // Without a named generation, as in a clear record, the layout stays as it was.
  if (!change.generation) return;
  m_generation = *change.generation;
  const bool v2 = m_generation == DtcGeneration::V2;
  // Shows one group of three and hides the other: indexes 21..23 for V2, 24..26 for V3.
  for (int i = 0; i < 3; ++i) {
    m_lamps[static_cast<std::size_t>(kDtcNt1 + i)].frame->Show(v2);
    m_lamps[static_cast<std::size_t>(kDtcE16 + i)].frame->Show(!v2);
  }
}

void DtcPage::OnLamp(int code) {
  Select(code);
  m_codeText->SetLabelText(DtcCodes()[static_cast<std::size_t>(code)].label);
  ShowTexts(code, DtcTextGeneration(code, m_generation));
}

void DtcPage::Select(int code) {
  // Without this return, chosen and previous would be the same frame, and the second SetImage
  // would take its highlight away again.
  if (code == m_selected) return;
  ImagePanel* chosen = m_lamps[static_cast<std::size_t>(code)].frame;
  ImagePanel* previous = m_lamps[static_cast<std::size_t>(m_selected)].frame;
  chosen->SetImage(Shown(m_bmpFrameSelected));
  chosen->Refresh();
  previous->SetImage(Shown(m_bmpFrameNormal));
  previous->Refresh();
  m_selected = code;
}

// The generation is passed in rather than read from m_generation, because NT and E16..E18 codes
// have texts in one generation only.
void DtcPage::ShowTexts(int code, DtcGeneration generation) {
  const auto& list = generation == DtcGeneration::V2 ? m_shortTextsV2 : m_shortTextsV3;
  m_shortText->SetLabelText(wxString::FromUTF8(DtcShortText(list, generation, code)));
  LoadBox(m_reasonText, DtcExplanationFile(generation, code, false));
  LoadBox(m_remedyText, DtcExplanationFile(generation, code, true));
  // Reads the texts back from the controls, so it has to follow the loading; the trace then holds
  // what the page really shows.
  Trace(std::string("\ntrouble code shown: ") + DtcCodes()[static_cast<std::size_t>(code)].label + " (" +
        (generation == DtcGeneration::V2 ? "V2" : "V3") + ")\nexplanation: " + std::string(m_shortText->GetLabel().utf8_str()) +
        "\nreason: " + std::string(m_reasonText->GetValue().utf8_str()) +
        "\nremedy: " + std::string(m_remedyText->GetValue().utf8_str()) + "\n");
}

void DtcPage::LoadBox(wxRichTextCtrl* box, const std::string& fileName) {
  std::vector<TextLine> lines;
  wxString text;
  // An unreadable file empties the box: the previous code's explanation
  // would read as this code's.
  if (ReadTextFileLines(m_context.Resources().ResourcePath(E_Resource_Texts, fileName), lines)) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // The break goes between lines, not after the last: three lines get two breaks.
      if (i > 0) text += "\n";
      text += wxString::FromUTF8(lines[i].text);
    }
  }
  box->SetValue(text);
}

// Leaves the lamps alone; they change when a record reaches UpdateDtcView.
void DtcPage::OnClear() {
  if (m_context.Ask("Clear errors", "Do you want to clear all DTC?")) m_context.Raise(EVT_MS_CLEAR_DTC);
}
