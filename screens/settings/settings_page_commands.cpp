// The settings page's click handlers: option buttons and the commands under
// the strips. Each asks what needs asking and raises at most one interface
// event; the worker checks and runs the request.
#include "controls/btmp_button.h"
#include "controls/toggle_btmp_button.h"
#include "screens/main/main_screen_events.h"
#include "screens/main/screen_context.h"
#include "screens/settings/settings_page.h"

using namespace voltrane;

// Guards and command texts replace the line's text; it keeps its colour.
void SettingsPage::SetStatus(const wxString& text) { m_context.SetStatusText(text); }

// Explains a click on an inactive button. For BasicThenLock the firmware text wins: a BASIC unit
// with an active lock gets only the upgrade message. When no condition holds, the status line is
// left alone.
void SettingsPage::GuardMessage(ClickGuard guard) {
  const DeviceIdentity& id = m_context.Identity();
  const bool basic = id.device == "ZIREL" && id.firmwareType == "BASIC";
  const bool basicGuard = guard == ClickGuard::Basic || guard == ClickGuard::BasicThenLock;
  const bool lockGuard = guard == ClickGuard::Lock || guard == ClickGuard::BasicThenLock;
  if (basicGuard && basic) {
    SetStatus("Basic firmware does not support this setting. Please upgrade your ZIREL.");
  } else if (lockGuard && id.regionalLock) {
    SetStatus("Regional Lock is active. Function not available.");
  }
}

// Runs for each option click. The order matters: the new value goes into the buttons first,
// because RefreshSettingsView reads them back to apply the rules; the listener then sees settled
// rows, and the save request leaves last.
void SettingsPage::OnOption(int setting, int option) {
  ToggleBtmpButton* button = OptionButton(setting, option);
  if (!button->GetActive()) {
    // Only always-clickable buttons pass clicks while inactive.
    const SettingsRowLayout& layout = *RowFor(setting)->layout;
    for (const OptionButtonLayout& b : layout.buttons)
      if (b.option == option) GuardMessage(b.guard);
    return;
  }
  // With 0x03 shown, a click on the vibration switch gives 0x83 and a second one gives 0x03 again.
  // With 0x83 shown, a click on delay 1 gives 0x81.
  int value = option;
  if (setting == D_Setting_SniperDelay) {
    const int current = ShownValue(D_Setting_SniperDelay);
    // The delay keeps the vibration switch; the switch keeps the delay.
    value = option == kVibrationOption ? ((current ^ kSniperVibrationBit) & 0xFF)
                                       : ((current & kSniperVibrationBit) ? kSniperVibrationBit + option : option);
  }
  SetShownValue(setting, value);
  // From now on a save carries this row even if no snapshot has arrived from the unit.
  m_rowKnown.set(static_cast<std::size_t>(setting));
  RefreshSettingsView(SETTINGS_VIEW_ROWS | SETTINGS_VIEW_SENSORS);
  if (m_rowsChanged) m_rowsChanged();
  if (AutomaticSaving()) {
    m_context.Raise(EVT_MS_SAVE_SETTINGS);
  } else {
    m_unsavedChanges = true;
  }
}

void SettingsPage::OnSave(wxCommandEvent&) {
  m_context.Raise(EVT_MS_SAVE_SETTINGS);
  m_unsavedChanges = false;
}

void SettingsPage::OnRead(wxCommandEvent&) { m_context.Raise(EVT_MS_READ_SETTINGS); }

// Keeps the three buttons consistent: state 1 on the autosave button is manual, and Save and Read
// can be used only then. The button's state is itself the stored mode, so change it through this
// method.
void SettingsPage::SetManualSaving(bool manual) {
  m_btnAutosave->SetState(manual ? 1 : 0);
  m_btnRead->SetActive(manual);
  m_btnSave->SetActive(manual);
}

// The state read here is still the mode before the click; SetManualSaving does the switching.
// Leaving automatic saving needs no question and raises no event. If the user declines the
// question below, mode and changes stay as they were.
void SettingsPage::OnAutosave(wxCommandEvent&) {
  if (AutomaticSaving()) {
    SetManualSaving(true);
    return;
  }
  // The worker answers with the unit's settings, which replace the page's.
  if (m_unsavedChanges &&
      !m_context.Ask("Automatic saving",
                     "Settings changed on this page have not been saved.\nSwitch to automatic saving and drop them?"))
    return;
  SetManualSaving(false);
  m_unsavedChanges = false;
  m_context.Raise(EVT_MS_AUTOSAVE_ON);
}

// In manual saving the defaults go only into the rows and wait for Save, so no question is asked.
// In automatic saving the rows stay as they are and, after a yes, the request goes out as an
// event.
void SettingsPage::OnDefaultSettings(wxCommandEvent&) {
  if (!AutomaticSaving()) {
    RefreshSettingsView(SETTINGS_VIEW_DEFAULTS);
    if (m_rowsChanged) m_rowsChanged();
    m_unsavedChanges = true;
    SetStatus("Default settings loaded - press Save to confirm changes.");
    return;
  }
  if (m_context.Ask("Default settings", "Do you want to load default settings?"))
    m_context.Raise(EVT_MS_DEFAULT_SETTINGS);
}

void SettingsPage::OnFactorySettings(wxCommandEvent&) {
  if (m_context.Ask("Restore factory settings", "Do you want to restore factory settings?"))
    m_context.Raise(EVT_MS_FACTORY_SETTINGS);
}

// Refusals are checked before asking, so the user is not asked about something the unit cannot do.
// The question depends on the present lock state, but the same event is raised for activating and
// deactivating.
void SettingsPage::OnRegionalLock(wxCommandEvent&) {
  const DeviceIdentity& id = m_context.Identity();
  if (id.device != "ZIREL") {
    SetStatus("Not available.");
    return;
  }
  if (FirmwareRefusesRegionalLock(id)) {
    SetStatus("Current firmware version number does not support Regional Lock.");
    return;
  }
  const wxString question = id.regionalLock ? "Regional Lock is currently active.\nDo you want to deactivate it?"
                                            : "Regional Lock is currently inactive.\nDo you want to activate it?";
  if (m_context.Ask("Regional Lock", question)) m_context.Raise(EVT_MS_REGIONAL_LOCK);
}
