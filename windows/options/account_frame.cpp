/*
 * Builds the account window on one background panel and moves the account values between its
 * widgets and the borrowed configuration store. ApplyConfigValue is the way in (store to widget,
 * and every toggle click) and GetFieldValue the way out, so edits live only in the widgets and the
 * country carousel until OnSave copies them to the store. In each YES/NO pair, toggle state 0
 * means chosen and 1 not chosen. The country arrows share one timer that steps the carousel while
 * an arrow is held. The input fields' frames are painted into the background bitmap, so focus
 * changes repaint that bitmap and refresh the panel.
 */
#include "windows/options/account_frame.h"

#include <wx/statbmp.h>
#include <wx/textctrl.h>

#include "controls/btmp_button.h"
#include "controls/image_panel.h"
#include "controls/image_set.h"
#include "controls/keyboard_navigation.h"
#include "controls/my_transparent_static_text.h"
#include "controls/toggle_btmp_button.h"
#include "core/config_store.h"
#include "core/installation_settings.h"
#include "core/language_resources.h"
#include "platform/environment.h"
#include "platform/gui/native_look.h"
#include "platform/web_pages.h"
#include "windows/options/option_values.h"
#include "windows/options/window_look.h"

// The single definition that belongs to the header's wxDECLARE_EVENT; a second one anywhere in the
// program would break the link.
wxDEFINE_EVENT(EVT_ACCOUNT_PRIVACY_POLICY, wxCommandEvent);

namespace {

using voltrane::ColourWhite;
using voltrane::ColourYellow;

// One identifier for each control that is bound or looked up by id, and one for the repeat timer.
// The default initialisers reserve them from the toolkit when the struct is built.
struct AccountIds {
  wxWindowID panel = wxWindow::NewControlId();
  wxWindowID exit = wxWindow::NewControlId();
  wxWindowID save = wxWindow::NewControlId();
  wxWindowID countryLeft = wxWindow::NewControlId();
  wxWindowID countryRight = wxWindow::NewControlId();
  wxWindowID rankings = wxWindow::NewControlId();
  wxWindowID privacyLink = wxWindow::NewControlId();
  wxWindowID shareOn = wxWindow::NewControlId();
  wxWindowID shareOff = wxWindow::NewControlId();
  wxWindowID hideOn = wxWindow::NewControlId();
  wxWindowID hideOff = wxWindow::NewControlId();
  wxWindowID policyOn = wxWindow::NewControlId();
  wxWindowID policyOff = wxWindow::NewControlId();
  wxWindowID name = wxWindow::NewControlId();
  wxWindowID nickName = wxWindow::NewControlId();
  wxWindowID email = wxWindow::NewControlId();
  wxWindowID timer = wxWindow::NewControlId();
};
// Built on the first call, so the identifiers are reserved when a window is first constructed and
// not during static initialisation. Later calls give the same numbers, which lets the creation of
// a control and the binding of its click agree.
const AccountIds& Ids() {
  static const AccountIds ids;
  return ids;
}

constexpr long kButtonStyle = wxBORDER_NONE | wxCLIP_CHILDREN | wxBU_AUTODRAW;
// Period of the arrow timer. With the delay below, a held arrow first repeats on the sixth tick,
// about 600 ms after the press, and then steps every 100 ms.
constexpr int kRepeatMs = 100;
// Ticks an arrow is held before it repeats.
constexpr std::uint8_t kRepeatDelayTicks = 5;

// Position is in background panel coordinates; the text is passed on as it stands, without a
// lookup in the language resources.
struct Label {
  int x, y;
  const char* text;
  voltrane::Rgb colour;
};
// Captions in font B that nothing changes later.
constexpr Label kLabels[] = {
    {97, 316, "I want to share statistics and nickname with", ColourYellow},
    {640, 314, "YES", ColourWhite},
    {719, 314, "NO", ColourWhite},
    {97, 362, "Hide serial number in Ranking", ColourYellow},
    {640, 360, "YES", ColourWhite},
    {719, 360, "NO", ColourWhite},
    {97, 433, "I have read and accept the ", ColourYellow},
    {640, 431, "YES", ColourWhite},
    {719, 431, "NO", ColourWhite},
    {146, 153, "Name and surname:", ColourYellow},
    {235, 197, "E-mail:", ColourYellow},
    {222, 242, "Country:", ColourYellow},
};

// The store is read by index but written by key name; this turns the one into the other. The index
// must be a valid position in the defaults table.
const wxString& Key(int index) { return voltrane::ConfigDefaults()[static_cast<std::size_t>(index)].key; }

// Copies the bytes into a string of its own, because the buffer that utf8_str returns lasts only
// until the end of the expression.
std::string StoredText(const voltrane::ConfigStore& store, int index) {
  return std::string(store.GetConfigValue(index).utf8_str());
}

}  // namespace

// Both `resources` and `configStore` must be non-null: they are dereferenced here, the store
// already in the initialiser list, where the carousel takes the stored country. The order of the
// body matters: pictures before the controls that point at them, and all controls before
// RefreshFromConfig fills them.
AccountFrame::AccountFrame(wxWindow* parent, wxWindowID id, const voltrane::LanguageResources* resources,
                           voltrane::ConfigStore* configStore, const wxPoint&, const wxSize& size, long style)
    : wxFrame(parent, id, "AccontFrame", wxDefaultPosition, size, wxBORDER_NONE | wxFRAME_FLOAT_ON_PARENT, "wxID_ANY"),
      m_configStore(configStore),
      m_languageResources(resources),
      m_countryCarousel(voltrane::ProcessEnvironment().CountryCode(), StoredText(*configStore, kCountry)),
      m_launcher(&voltrane::SystemProgramLauncher()) {
  voltrane::RegisterWindowFont(*resources);
  SetFont(voltrane::WindowFont(15));
  const wxFont fontB = voltrane::WindowFont(14);

  // The bitmap and the image sets belong to the frame and the controls get bare pointers, so each
  // must exist before its control is made. m_background is also painted on later, by the field
  // wells.
  m_background = std::make_unique<wxBitmap>(LoadPicture(*resources, "f_acc/acc_bg.png"));
  m_backgroundPanel = new ImagePanel(this, Ids().panel, m_background.get(), wxPoint(0, 0), wxSize(847, 528), style);
  m_closeImages = std::make_unique<ImageSet>(resources, "f_options", "btn_close");
  m_saveImages = std::make_unique<ImageSet>(resources, "f_acc", "acc_save");
  m_exitImages = std::make_unique<ImageSet>(resources, "f_acc", "btn_exit");
  m_circleImages = std::make_unique<ImageSet>(resources, "f_options", "circle");
  m_rankingsImages = std::make_unique<ImageSet>(resources, "f_acc", "rankings_link");
  m_privacyImages = std::make_unique<ImageSet>(resources, "f_acc", "vant_pp");
  m_leftImages = std::make_unique<ImageSet>(resources, "f_acc", "flag_left");
  m_rightImages = std::make_unique<ImageSet>(resources, "f_acc", "flag_right");

  const auto button = [this](wxWindowID bid, const ImageSet* images, int x, int y, int w, int h, const char* name) {
    return new BtmpButton(m_backgroundPanel, bid, images, true, wxPoint(x, y), wxSize(w, h), kButtonStyle,
                          wxDefaultValidator, name);
  };
  // All six toggles share the one circle image set; only `state` tells a chosen circle (0) from an
  // empty one (1).
  const auto toggle = [this](wxWindowID tid, int x, int y, int state, const char* name) {
    return new ToggleBtmpButton(m_backgroundPanel, tid, m_circleImages.get(), true, state, wxPoint(x, y),
                                wxSize(15, 15), kButtonStyle, wxDefaultValidator, name);
  };
  // The label starts empty and gets its font before its text, so that FitLabel measures the final
  // text in the final font. A null `font` leaves the label with the font it was created with.
  const auto label = [this](const wxString& text, const voltrane::Rgb& colour, int x, int y, const wxFont* font) {
    auto* l = new MyTransparentStaticText(m_backgroundPanel, wxID_ANY, wxString(), ToColour(colour), wxPoint(x, y),
                                          wxDefaultSize, 0, "staticText");
    if (font) l->SetFont(*font);
    l->SetLabelText(text);
    voltrane::FitLabel(l);
    return l;
  };

  m_btnExit = button(Ids().exit, m_closeImages.get(), 797, 0, 47, 19, "ID_BTN_EXIT");
  m_btnSave = button(Ids().save, m_saveImages.get(), 675, 486, 152, 30, "ID_BTN_SAVE");
  const wxBitmap line = LoadPicture(*resources, "f_acc/linia.png");
  voltrane::AddSeparator(m_backgroundPanel, line, 60, 286);
  // The starting states (share YES, hide NO, policy NO) last only if the store holds no usable
  // switch value: RefreshFromConfig at the end of the constructor overwrites them with a stored
  // "0" or "1".
  m_btnShareStatsOn = toggle(Ids().shareOn, 620, 316, 0, "ID_BTN_OPT_PUBLISH_RANKINGS_ON");
  m_btnShareStatsOff = toggle(Ids().shareOff, 697, 316, 1, "ID_BTN_OPT_PUBLISH_RANKINGS_OFF");
  m_btnHideSerialOn = toggle(Ids().hideOn, 620, 362, 1, "ID_BTN_OPT_HIDE_SERIAL_ON");
  m_btnHideSerialOff = toggle(Ids().hideOff, 697, 362, 0, "ID_BTN_OPT_HIDE_SERIAL_OFF");
  voltrane::AddSeparator(m_backgroundPanel, line, 60, 403);
  m_btnPrivacyPolicyOn = toggle(Ids().policyOn, 620, 433, 1, "ID_BTN_OPT_PRIVATE_POLICY_ON");
  m_btnPrivacyPolicyOff = toggle(Ids().policyOff, 697, 433, 0, "ID_BTN_OPT_PRIVATE_POLICY_OFF");
  for (const Label& l : kLabels) label(l.text, l.colour, l.x, l.y, &fontB);
  // The two picture links stand on the rows of their captions (y 317 beside 316, y 434 beside 433)
  // at fixed x positions, so a caption that moves or grows needs its link moved too.
  m_btnRankings = button(Ids().rankings, m_rankingsImages.get(), 408, 317, 150, 17, "ID_BTN_VANT_RANKINGS");
  m_btnPrivacyPolicy =
      button(Ids().privacyLink, m_privacyImages.get(), 284, 434, 138, 19, "ID_BTN_VANT_PRIVATE_POLICY");
  m_labelNickName = label("Nickname:", ColourYellow, 212, 111, &fontB);
  // The carousel was already loaded from the stored country in the initialiser list, so the label
  // can show its name at once; RefreshFromConfig leaves the country out.
  m_labelCountry = label(wxString::FromUTF8(m_countryCarousel.CurrentName()), ColourYellow, 304, 242, nullptr);
  m_btnCountryLeft = button(Ids().countryLeft, m_leftImages.get(), 560, 244, 16, 16, "ID_BTN_COUNTRY_LEFT");
  m_btnCountryRight = button(Ids().countryRight, m_rightImages.get(), 584, 244, 16, 16, "ID_BTN_COUNTRY_RIGHT");

  // A text control of zero size that takes the keyboard focus for FocusNothing. It is a child of
  // the frame, not of the panel, and is not in the keyboard order set below.
  m_focusHolder =
      new wxTextCtrl(this, wxID_ANY, wxString(), wxPoint(0, 0), wxSize(0, 0), 0, wxDefaultValidator, "text");
  DropEntryExtents(*m_focusHolder);
  // Each field sits in a well painted on the background, so that it shows
  // before it is entered; the well's frame, not the theme's ring, shows
  // the focus.
  const auto field = [this](wxWindowID fid, int x, int y) {
    auto* text = new wxTextCtrl(m_backgroundPanel, fid, wxString(), wxPoint(x, y), wxSize(290, 19),
                                wxBORDER_NONE | wxCLIP_CHILDREN, wxDefaultValidator, "text");
    text->SetBackgroundColour(ToColour(voltrane::FieldColour));
    text->SetForegroundColour(ToColour(ColourYellow));
    DropFocusRing(*text);
    // GetRect is relative to the panel, and the panel shows the bitmap from its top left corner,
    // so the same numbers serve as bitmap coordinates.
    voltrane::PaintFieldWell(*m_background, text->GetRect(), false);
    return text;
  };
  m_textName = field(Ids().name, 301, 153);
  m_textNickName = field(Ids().nickName, 301, 108);
  m_textEmail = field(Ids().email, 301, 198);
  // Empty and hidden until a write fails; ShowSaveProblem alone shows it afterwards.
  m_saveProblem = label(wxString(), voltrane::ColourOrange, 60, 492, &fontB);
  m_saveProblem->Hide();

  // Must come after the fields, the toggles and the Save button, since ApplyConfigValue uses all
  // of them through their pointers.
  RefreshFromConfig();

  for (wxTextCtrl* text : {m_textName, m_textNickName, m_textEmail}) {
    text->Bind(wxEVT_SET_FOCUS, &AccountFrame::OnFieldFocus, this);
    text->Bind(wxEVT_KILL_FOCUS, &AccountFrame::OnFieldFocusLost, this);
  }
  m_repeatTimer.SetOwner(this, Ids().timer);
  // The repeat ticks only while an arrow is held: an idle program wakes for nothing.
  for (BtmpButton* arrow : {m_btnCountryLeft, m_btnCountryRight}) {
    // Skip lets the button handle the press itself, including the mouse capture that OnRepeatTimer
    // looks for. The running check keeps a second press from restarting the period.
    arrow->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) {
      event.Skip();
      if (!m_repeatTimer.IsRunning()) m_repeatTimer.Start(kRepeatMs);
    });
  }

  // The toggles go through ApplyConfigValue with "1" or "0", the same path as stored values. A
  // click therefore sets both halves of the pair, and for the policy also the Save button's
  // picture, but leaves the store alone.
  const std::vector<voltrane::ClickAction> clicks{
      {Ids().exit, [this] { OnClose(); }},
      {Ids().save, [this] { OnSave(); }},
      {Ids().countryLeft, [this] { StepCountry(voltrane::CountryCarousel::kPrevious); }},
      {Ids().countryRight, [this] { StepCountry(voltrane::CountryCarousel::kNext); }},
      {Ids().shareOn, [this] { ApplyConfigValue(kShareStats, "1"); }},
      {Ids().shareOff, [this] { ApplyConfigValue(kShareStats, "0"); }},
      {Ids().hideOn, [this] { ApplyConfigValue(kHideSerial, "1"); }},
      {Ids().hideOff, [this] { ApplyConfigValue(kHideSerial, "0"); }},
      {Ids().policyOn, [this] { ApplyConfigValue(kPrivatePolicyAgreement, "1"); }},
      {Ids().policyOff, [this] { ApplyConfigValue(kPrivatePolicyAgreement, "0"); }},
      {Ids().rankings, [this] { OnRankingsLink(); }},
      {Ids().privacyLink, [this] { OnPrivacyPolicyLink(); }},
  };
  voltrane::BindClicks(*this, clicks);
  Bind(wxEVT_TIMER, &AccountFrame::OnRepeatTimerEvent, this, Ids().timer);
  // Consumed: the window is hidden, never destroyed, by a close request.
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { RevertAndHide(); });
  // Tab from the top of the window down; Escape as the close button.
  m_keyboard = std::make_unique<KeyboardNavigation>(*this, KeyboardNavigation::Answers{{}, [this] { OnClose(); }});
  // Nickname comes before name because it lies higher (y 108 against 153). The close button is not
  // in the order; Escape does its work.
  m_keyboard->SetOrder({m_textNickName, m_textName, m_textEmail, m_btnCountryLeft, m_btnCountryRight,
                        m_btnShareStatsOn, m_btnShareStatsOff, m_btnRankings, m_btnHideSerialOn, m_btnHideSerialOff,
                        m_btnPrivacyPolicy, m_btnPrivacyPolicyOn, m_btnPrivacyPolicyOff, m_btnSave});
}

AccountFrame::~AccountFrame() {
  // Stopped first, so that no further tick is sent to a window that is being taken apart.
  m_repeatTimer.Stop();
  // The fields outlive this part of the window (the toolkit destroys the
  // children later) and lose the focus as they go: their well is gone by then.
  for (wxTextCtrl* text : {m_textName, m_textNickName, m_textEmail}) {
    // Unbind finds a handler only when event type, method and object are the same as in Bind, so
    // these two lines must change together with the binding in the constructor.
    text->Unbind(wxEVT_SET_FOCUS, &AccountFrame::OnFieldFocus, this);
    text->Unbind(wxEVT_KILL_FOCUS, &AccountFrame::OnFieldFocusLost, this);
  }
}

// Leaves out kCountry: loading the stored value again could replace the country that the carousel
// chose at construction.
void AccountFrame::RefreshFromConfig() {
  for (int index : {kName, kNickName, kEmail, kShareStats, kHideSerial, kPrivatePolicyAgreement}) {
    ApplyConfigValue(index, m_configStore->GetConfigValue(index));
  }
}

// Sets both halves together, so that exactly one is chosen: "1" gives on = 0 and off = 1, "0"
// gives on = 1 and off = 0. An unknown value returns before either is touched, and the pair keeps
// its last choice.
void AccountFrame::ApplySwitch(ToggleBtmpButton* on, ToggleBtmpButton* off, const wxString& value) {
  const voltrane::SwitchValue parsed = voltrane::ParseSwitch(value);
  if (parsed == voltrane::SwitchValue::Unknown) return;
  const bool chooseOn = parsed == voltrane::SwitchValue::On;
  on->SetState(chooseOn ? 0 : 1);
  off->SetState(chooseOn ? 1 : 0);
}

// Changes widgets and carousel only, never the store. The text fields use ChangeValue, which
// unlike SetValue sends no text event.
void AccountFrame::ApplyConfigValue(int index, const wxString& value) {
  switch (index) {
    case kName:
      m_textName->ChangeValue(value);
      break;
    case kNickName:
      m_textNickName->ChangeValue(value);
      break;
    case kEmail:
      m_textEmail->ChangeValue(value);
      break;
    case kCountry:
      m_countryCarousel.Load(std::string(value.utf8_str()));
      ShowCountry();
      break;
    case kShareStats:
      ApplySwitch(m_btnShareStatsOn, m_btnShareStatsOff, value);
      break;
    case kHideSerial:
      ApplySwitch(m_btnHideSerialOn, m_btnHideSerialOff, value);
      break;
    case kPrivatePolicyAgreement:
      ApplySwitch(m_btnPrivacyPolicyOn, m_btnPrivacyPolicyOff, value);
      // While the policy is withdrawn, Save ends the program: it says so.
      if (value == "0") m_btnSave->SetImages(m_exitImages.get());
      // Undoes the exit picture when the policy is accepted again. The button's action stays
      // OnSave either way; only the picture changes.
      if (value == "1") m_btnSave->SetImages(m_saveImages.get());
      break;
    default:
      break;
  }
}

// Reads the widgets, not the store, so it gives unsaved edits. Texts pass through
// CleanAccountField first, so the result can differ from what the field shows; an index the window
// does not edit gives an empty string.
wxString AccountFrame::GetFieldValue(int index) const {
  const auto chosen = [](const ToggleBtmpButton* on, const ToggleBtmpButton* off) {
    // YES counts only when it is chosen and NO is not; any other combination of the two states
    // reads as NO.
    return voltrane::SwitchText(on->GetState() == 0 && off->GetState() != 0);
  };
  switch (index) {
    case kName:
      return voltrane::CleanAccountField(m_textName->GetValue());
    case kNickName:
      return voltrane::CleanAccountField(m_textNickName->GetValue());
    case kEmail:
      return voltrane::CleanAccountField(m_textEmail->GetValue());
    case kCountry:
      return wxString::FromUTF8(m_countryCarousel.StoredValue());
    case kShareStats:
      return chosen(m_btnShareStatsOn, m_btnShareStatsOff);
    case kHideSerial:
      return chosen(m_btnHideSerialOn, m_btnHideSerialOff);
    case kPrivatePolicyAgreement:
      return chosen(m_btnPrivacyPolicyOn, m_btnPrivacyPolicyOff);
    default:
      return wxString();
  }
}

void AccountFrame::StepCountry(int flags) {
  m_countryCarousel.Step(flags);
  ShowCountry();
}

// Country names differ in length, so the label is fitted again after each change.
void AccountFrame::ShowCountry() {
  m_labelCountry->SetLabelText(wxString::FromUTF8(m_countryCarousel.CurrentName()));
  voltrane::FitLabel(m_labelCountry);
}

// Hides first, so that the values are not seen changing back. Unlike RefreshFromConfig it reloads
// the country too, which drops any steps made with the arrows. The close-window event comes
// straight here, without the nickname check in OnClose.
void AccountFrame::RevertAndHide() {
  Show(false);
  ShowSaveProblem(wxString());
  for (int index : {kName, kNickName, kEmail, kCountry, kShareStats, kHideSerial, kPrivatePolicyAgreement}) {
    ApplyConfigValue(index, m_configStore->GetConfigValue(index));
  }
}

void AccountFrame::FocusNothing() {
  m_focusHolder->SetFocus();
  // The toolkit gives a window that it shows the keyboard on its first
  // entry, which selects that entry's text; the window's own rule then
  // takes the keyboard away, and the selection would stay on show.
  for (wxTextCtrl* text : {m_textName, m_textNickName, m_textEmail}) text->SelectNone();
}

// Refresh asks for the repaint that makes the new colour visible; the text is not changed.
void AccountFrame::SetNicknameWarning(bool warn) {
  m_labelNickName->SetForegroundColour(ToColour(warn ? voltrane::ColourOrange : ColourYellow));
  m_labelNickName->Refresh();
}

// Runs in a fixed order: check, copy to the store, show the stored texts, write the file, then
// hide. Only after hiding does a withdrawn policy ask the main window to close.
void AccountFrame::OnSave() {
  // A refused save changes nothing, not even the store in memory, so that
  // the program's close cannot write what was refused.
  if (voltrane::NicknameMissing(GetFieldValue(kNickName)) && m_btnShareStatsOn->GetState() == 0) {
    SetNicknameWarning(true);
    return;
  }
  SetNicknameWarning(false);
  // All seven values go in before the single write, so the file is written once with a matching
  // set.
  for (int index : {kName, kNickName, kEmail, kCountry, kShareStats, kHideSerial, kPrivatePolicyAgreement}) {
    m_configStore->SetConfigValue(Key(index), GetFieldValue(index));
  }
  // The fields show what was stored (one line each), as a reopened window does.
  for (int index : {kName, kNickName, kEmail}) ApplyConfigValue(index, m_configStore->GetConfigValue(index));
  // The store in memory already has the new values here, whether or not the write succeeds.
  const bool written = m_configStore->WriteConfigFile();
  const bool withdrawn = GetFieldValue(kPrivatePolicyAgreement) == "0";
  // With the policy withdrawn a failed write does not hold the window open, since the program is
  // asked to close in any case.
  if (!written && !withdrawn) {
    ShowSaveProblem("config.ini could not be written: the account data hold until the program ends.");
    return;
  }
  ShowSaveProblem(wxString());
  Show(false);
  if (withdrawn) {
    // Close(false) is a request that the top-level window may veto. The test covers a window
    // without a parent, where there is nothing to close.
    if (wxWindow* top = wxGetTopLevelParent(GetParent())) top->Close(false);
  }
}

// Checks the stored values, not the fields, because closing throws the edits away. If the store
// has sharing at "1" and no nickname, the window stays open even when a nickname has been typed
// but not saved.
void AccountFrame::OnClose() {
  const bool sharing = m_configStore->GetConfigValue(kShareStats) == "1";
  if (sharing && voltrane::NicknameMissing(m_configStore->GetConfigValue(kNickName))) {
    SetNicknameWarning(true);
    return;
  }
  SetNicknameWarning(false);
  RevertAndHide();
}

void AccountFrame::OnRankingsLink() {
  voltrane::OpenWindowWebPage(voltrane::InstallationSettings::Get().Value("WebRankings"), *m_launcher);
}

// ProcessEvent runs the handlers before it returns, so the event can live on the stack.
void AccountFrame::OnPrivacyPolicyLink() {
  wxCommandEvent event(EVT_ACCOUNT_PRIVACY_POLICY, GetId());
  event.SetEventObject(this);
  event.ResumePropagation(wxEVENT_PROPAGATE_MAX);
  GetEventHandler()->ProcessEvent(event);
}

void AccountFrame::OnRepeatTimerEvent(wxTimerEvent&) { OnRepeatTimer(); }

// Called every 100 ms while the timer runs. The arrow that holds the mouse capture is the one
// being pressed; the other has its count set back to 0.
void AccountFrame::OnRepeatTimer() {
  const auto tick = [this](BtmpButton* arrow, std::uint8_t& ticks, int flags) {
    if (!arrow->HasCapture()) {
      ticks = 0;
      return;
    }
    // Once past the delay the count is no longer raised: it goes 1 to 5 without a step, becomes 6
    // with the first step and stays at 6. So it cannot overflow its eight bits however long the
    // arrow is held.
    if (ticks > kRepeatDelayTicks) {
      StepCountry(flags);
    } else if (++ticks > kRepeatDelayTicks) {
      StepCountry(flags);
    }
  };
  tick(m_btnCountryLeft, m_leftTicks, voltrane::CountryCarousel::kPrevious);
  tick(m_btnCountryRight, m_rightTicks, voltrane::CountryCarousel::kNext);
  // Stops when neither arrow is held. Both counts were set to 0 by the calls just above, so the
  // next press waits the full delay again.
  if (!m_btnCountryLeft->HasCapture() && !m_btnCountryRight->HasCapture()) m_repeatTimer.Stop();
}

// A field that holds just "-" is emptied on entry, so that typing starts in a blank field. Skip is
// needed in both focus handlers: the native text control must see the event to manage its caret.
void AccountFrame::OnFieldFocus(wxFocusEvent& event) {
  if (auto* text = dynamic_cast<wxTextCtrl*>(event.GetEventObject())) {
    if (text->GetValue() == "-") text->ChangeValue(wxString());
    ShowFieldFocus(*text, true);
  }
  event.Skip();
}

void AccountFrame::OnFieldFocusLost(wxFocusEvent& event) {
  if (auto* text = dynamic_cast<wxTextCtrl*>(event.GetEventObject())) ShowFieldFocus(*text, false);
  event.Skip();
}

// The bitmap is painted before the refresh, because the panel redraws from it. Only the well's
// rectangle is invalidated, not the whole window.
void AccountFrame::ShowFieldFocus(wxTextCtrl& field, bool focused) {
  voltrane::PaintFieldWell(*m_background, field.GetRect(), focused);
  m_backgroundPanel->RefreshRect(voltrane::FieldWellRect(field.GetRect()));
}

// An empty text hides the line, so one call serves both to report and to clear.
void AccountFrame::ShowSaveProblem(const wxString& text) {
  m_saveProblem->SetLabelText(text);
  voltrane::FitLabel(m_saveProblem);
  m_saveProblem->Show(!text.empty());
}

wxString AccountFrame::SaveProblemText() const {
  return m_saveProblem->IsShown() ? m_saveProblem->GetLabelText() : wxString();
}
