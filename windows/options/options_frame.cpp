/*
 * Builds the options window out of picture toggles and moves four option values between it and the
 * configuration store. Stored values enter through LoadStored and ApplyOption, and a click runs
 * the same ApplyOption, so until Save the toggles alone hold the user's choice. OnSave collects
 * the values through GetOptionValue, puts all four into the store and writes the file; exit,
 * Escape and a close request go through RevertAndHide, which sets the toggles from the store
 * again. In a pair, state 0 marks the chosen toggle and 1 the other.
 */
#include "windows/options/options_frame.h"

#include <wx/statbmp.h>

#include "controls/btmp_button.h"
#include "controls/image_panel.h"
#include "controls/image_set.h"
#include "controls/keyboard_navigation.h"
#include "controls/my_transparent_static_text.h"
#include "controls/toggle_btmp_button.h"
#include "core/config_store.h"
#include "core/language_resources.h"
#include "windows/options/option_values.h"
#include "windows/options/window_look.h"

namespace {

using voltrane::ColourWhite;
using voltrane::ColourYellow;

struct OptionsIds {
  wxWindowID panel = wxWindow::NewControlId();
  wxWindowID exit = wxWindow::NewControlId();
  wxWindowID save = wxWindow::NewControlId();
  wxWindowID english = wxWindow::NewControlId();
  wxWindowID updateYes = wxWindow::NewControlId();
  wxWindowID updateNo = wxWindow::NewControlId();
  wxWindowID autoSaveYes = wxWindow::NewControlId();
  wxWindowID autoSaveNo = wxWindow::NewControlId();
  wxWindowID soundsOn = wxWindow::NewControlId();
  wxWindowID soundsOff = wxWindow::NewControlId();
};
// The identifiers are reserved on the first call, when the window is built, and stay the same
// afterwards, so the buttons and the click table agree on them.
const OptionsIds& Ids() {
  static const OptionsIds ids;
  return ids;
}

constexpr long kButtonStyle = wxBORDER_NONE | wxCLIP_CHILDREN | wxBU_AUTODRAW;

// Pixels on the background panel. A caption beside a toggle stands 20 to its right and 2 above it:
// YES at (810, 147) belongs to the toggle at (790, 149), so moving a row means changing both
// places.
struct Label {
  int x, y;
  const char* text;
  voltrane::Rgb colour;
};
// Row captions and the captions beside the toggles, top to bottom.
constexpr Label kLabels[] = {
    {70, 102, "Language", ColourYellow},
    {850, 102, "ENGLISH", ColourWhite},
    {70, 147, "Automatically look for updates on startup", ColourYellow},
    {810, 147, "YES", ColourWhite},
    {888, 147, "NO", ColourWhite},
    {70, 192, "Autosave settings on startup", ColourYellow},
    {810, 192, "YES", ColourWhite},
    {888, 192, "NO", ColourWhite},
    {70, 237, "Sounds", ColourYellow},
    {810, 237, "ON", ColourWhite},
    {888, 237, "OFF", ColourWhite},
};
// Each line lies 32 pixels below the top of its row's captions, 102 + 32 = 134 for the first; rows
// are 45 apart.
constexpr int kSeparatorRows[] = {134, 179, 224, 269};

// GetConfigValue takes an index but SetConfigValue a key; this finds the key in the defaults
// table, with no range check of its own, so the index must lie inside the table.
const wxString& Key(int index) { return voltrane::ConfigDefaults()[static_cast<std::size_t>(index)].key; }

}  // namespace

OptionsFrame::OptionsFrame(wxWindow* parent, wxWindowID id, const voltrane::LanguageResources* resources,
                           voltrane::ConfigStore* configStore, const wxPoint&, const wxSize& size, long style)
    : wxFrame(parent, id, "OptionsFrame", wxDefaultPosition, size, wxBORDER_NONE | wxFRAME_FLOAT_ON_PARENT, "wxID_ANY"),
      m_configStore(configStore),
      m_languageResources(resources) {
  voltrane::RegisterWindowFont(*resources);
  SetFont(voltrane::WindowFont(15));

  m_background = std::make_unique<wxBitmap>(LoadPicture(*resources, "f_options/bg_clean.png"));
  m_backgroundPanel = new ImagePanel(this, Ids().panel, m_background.get(), wxPoint(0, 0), wxSize(1000, 528), style);
  m_closeImages = std::make_unique<ImageSet>(resources, "f_options", "btn_close");
  m_saveImages = std::make_unique<ImageSet>(resources, "f_options", "btn_save");
  m_circleImages = std::make_unique<ImageSet>(resources, "f_options", "circle");

  m_btnExit = new BtmpButton(m_backgroundPanel, Ids().exit, m_closeImages.get(), true, wxPoint(948, 0), wxSize(47, 19),
                             kButtonStyle, wxDefaultValidator, "ID_BTN_EXIT");
  m_btnSave = new BtmpButton(m_backgroundPanel, Ids().save, m_saveImages.get(), true, wxPoint(828, 486),
                             wxSize(152, 30), kButtonStyle, wxDefaultValidator, "ID_BTN_SAVE");
  const auto toggle = [this](wxWindowID tid, int x, int y, int state, const char* name) {
    return new ToggleBtmpButton(m_backgroundPanel, tid, m_circleImages.get(), true, state, wxPoint(x, y),
                                wxSize(15, 15), kButtonStyle, wxDefaultValidator, name);
  };
  // The starting states 0 and 1 choose YES or ON in each pair, which is what stays when the stored
  // text is neither "0" nor "1".
  m_btnLanguageEnglish = toggle(Ids().english, 830, 104, 0, "ID_BTN_OPT_LANGUAGE_ENGLISH");
  m_btnAutoCheckUpdateYes = toggle(Ids().updateYes, 790, 149, 0, "ID_BTN_OPT_AUTOCHECKUPDATE_YES");
  m_btnAutoCheckUpdateNo = toggle(Ids().updateNo, 868, 149, 1, "ID_BTN_OPT_AUTOCHECKUPDATE_NO");
  m_btnAutoSaveYes = toggle(Ids().autoSaveYes, 790, 194, 0, "ID_BTN_OPT_AUTOSAVE_YES");
  m_btnAutoSaveNo = toggle(Ids().autoSaveNo, 868, 194, 1, "ID_BTN_OPT_AUTOSAVE_NO");
  m_btnSoundsOn = toggle(Ids().soundsOn, 790, 239, 0, "ID_BTN_OPT_SOUNDS_ON");
  m_btnSoundsOff = toggle(Ids().soundsOff, 868, 239, 1, "ID_BTN_OPT_SOUNDS_OFF");

  for (const Label& label : kLabels) {
    new MyTransparentStaticText(m_backgroundPanel, wxID_ANY, label.text, ToColour(label.colour),
                                wxPoint(label.x, label.y), wxDefaultSize, 0, "staticText");
  }
  const wxBitmap line = LoadPicture(*resources, "f_options/linia.png");
  for (int y : kSeparatorRows) voltrane::AddSeparator(m_backgroundPanel, line, 60, y);
  m_saveProblem = new MyTransparentStaticText(m_backgroundPanel, wxID_ANY, wxString(), ToColour(voltrane::ColourOrange),
                                              wxPoint(70, 492), wxDefaultSize, 0, "staticText");
  m_saveProblem->Hide();

  LoadStored();

  const std::vector<voltrane::ClickAction> clicks{
      {Ids().exit, [this] { RevertAndHide(); }},
      {Ids().save, [this] { OnSave(); }},
      {Ids().english, [this] { ApplyOption(kLanguage, "en"); }},
      {Ids().updateYes, [this] { ApplyOption(kAutoCheckUpdate, "1"); }},
      {Ids().updateNo, [this] { ApplyOption(kAutoCheckUpdate, "0"); }},
      {Ids().autoSaveYes, [this] { ApplyOption(kAutoSave, "1"); }},
      {Ids().autoSaveNo, [this] { ApplyOption(kAutoSave, "0"); }},
      {Ids().soundsOn, [this] { ApplyOption(kSounds, "1"); }},
      {Ids().soundsOff, [this] { ApplyOption(kSounds, "0"); }},
  };
  // BindClicks copies each function, so the table may go when the constructor ends.
  voltrane::BindClicks(*this, clicks);
  // Consumed: the window is hidden, never destroyed, by a close request.
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { RevertAndHide(); });
  // Escape as the close button.
  m_keyboard = std::make_unique<KeyboardNavigation>(*this, KeyboardNavigation::Answers{{}, [this] { RevertAndHide(); }});
  // The exit button is left out of the order; Escape does its work.
  m_keyboard->SetOrder({m_btnLanguageEnglish, m_btnAutoCheckUpdateYes, m_btnAutoCheckUpdateNo, m_btnAutoSaveYes,
                        m_btnAutoSaveNo, m_btnSoundsOn, m_btnSoundsOff, m_btnSave});
}

OptionsFrame::~OptionsFrame() = default;

// Serves both loading and clicking, and changes only toggles, never the store.
void OptionsFrame::ApplyOption(int index, const wxString& value) {
  if (index == kLanguage) {
    // English is the one language offered: it shows chosen whatever is
    // stored, and Save stores it.
    m_btnLanguageEnglish->SetActive(true);
    m_btnLanguageEnglish->SetState(0);
    return;
  }
  ToggleBtmpButton* on = nullptr;
  ToggleBtmpButton* off = nullptr;
  switch (index) {
    case kSounds:
      on = m_btnSoundsOn, off = m_btnSoundsOff;
      break;
    case kAutoSave:
      on = m_btnAutoSaveYes, off = m_btnAutoSaveNo;
      break;
    case kAutoCheckUpdate:
      on = m_btnAutoCheckUpdateYes, off = m_btnAutoCheckUpdateNo;
      break;
    default:
      return;
  }
  const voltrane::SwitchValue parsed = voltrane::ParseSwitch(value);
  // Returning before either toggle is touched keeps the pair complementary, one at 0 and one at 1,
  // which GetOptionValue relies on.
  if (parsed == voltrane::SwitchValue::Unknown) return;
  const bool chooseOn = parsed == voltrane::SwitchValue::On;
  // For "0" the on toggle gets 1 and the off toggle 0; GetOptionValue then sees the off toggle at
  // 0 and returns "0" again.
  on->SetState(chooseOn ? 0 : 1);
  off->SetState(chooseOn ? 1 : 0);
}

wxString OptionsFrame::GetOptionValue(int index) const {
  switch (index) {
    case kLanguage:
      return wxS("en");
    case kSounds:
      // Looking at the off toggle alone is enough, because ApplyOption sets the pair to opposite
      // states: nonzero there means that on is chosen.
      return voltrane::SwitchText(m_btnSoundsOff->GetState() != 0);
    case kAutoSave:
      return voltrane::SwitchText(m_btnAutoSaveNo->GetState() != 0);
    case kAutoCheckUpdate:
      return voltrane::SwitchText(m_btnAutoCheckUpdateNo->GetState() != 0);
    default:
      return wxString();
  }
}

void OptionsFrame::LoadStored() {
  for (int index : {kLanguage, kSounds, kAutoSave, kAutoCheckUpdate}) {
    ApplyOption(index, m_configStore->GetConfigValue(index));
  }
}

void OptionsFrame::RevertAndHide() {
  // Hidden first, so that the toggles do not jump back before the user's eyes.
  Show(false);
  ShowSaveProblem(wxString());
  // After a failed save the store already holds the new values, so those are shown again, not the
  // ones in the file.
  LoadStored();
}

void OptionsFrame::OnSave() {
  for (int index : {kLanguage, kSounds, kAutoSave, kAutoCheckUpdate}) {
    m_configStore->SetConfigValue(Key(index), GetOptionValue(index));
  }
  if (!m_configStore->WriteConfigFile()) {
    // The values hold for this run; the window stays open so that the
    // message is seen.
    ShowSaveProblem("config.ini could not be written: the options hold until the program ends.");
    return;
  }
  ShowSaveProblem(wxString());
  Show(false);
}

void OptionsFrame::ShowSaveProblem(const wxString& text) {
  m_saveProblem->SetLabelText(text);
  m_saveProblem->Show(!text.empty());
}

wxString OptionsFrame::SaveProblemText() const {
  // Tests the label's own flag, not whether it can be seen: hiding the frame alone would leave the
  // text reported, so RevertAndHide and a successful OnSave clear it themselves.
  return m_saveProblem->IsShown() ? m_saveProblem->GetLabelText() : wxString();
}
