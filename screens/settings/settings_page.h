// The settings page of the main screen: sixteen strips of option buttons
// (settings 0-15) and the command buttons under them (save, read, default
// settings, automatic saving, factory settings, Regional Lock).
//
// The values live in the buttons: of each row the chosen button (state 0)
// is the value. Settings snapshots of the worker (EVT_WK_SETTINGS_VIEW) and
// every click run the same view update, which applies the availability
// rules and gives each row its look. Actions that need the unit leave as
// EVT_MS_ events through the context.
//
// Interface thread only. The controls belong to the window tree under
// `pageHost`; the page object belongs to the main screen.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <wx/bitmap.h>

#include "screens/main/screen_page.h"
#include "screens/settings/settings_catalogue.h"
#include "screens/settings/settings_rules.h"

class BtmpButton;
class ImagePanel;
class ImageSet;
class ScreenContext;
class ToggleBtmpButton;
class wxCommandEvent;

class SettingsPage : public ScreenPage {
 public:
  // Builds the page at 0, 0 of `pageHost` (1200 x 554), shown; the main
  // screen hides the pages it does not show. The saving mode follows the
  // option AutoSave ("1" exactly: automatic).
  SettingsPage(wxWindow* pageHost, ScreenContext& context);
  ~SettingsPage() override;
  SettingsPage(const SettingsPage&) = delete;
  SettingsPage& operator=(const SettingsPage&) = delete;

  wxWindow* Panel() override;
  // EVT_WK_SETTINGS_VIEW and EVT_WK_ADAPTER_EDITION.
  std::vector<voltrane::NotificationType> HandledNotifications() const override;
  void OnNotification(const voltrane::Notification& notification) override;
  // What a save request carries for settings 0-15: the shown value, or -1
  // (leave the unit's value) for a row that neither came from the unit nor
  // was chosen by the user since the unit was connected. Nothing for 16-26.
  std::optional<int> SettingValue(int index) const override;
  // Drops the "shown values are the unit's" mark when no unit is connected.
  void OnIdentityChanged() override;

  // The value the row of `index` (0-15) shows: the chosen option, the
  // sniper delay with bit 0x80 for vibration; -1 when none is chosen or the
  // index is not on this page.
  int ShownValue(int index) const;
  // Shows `value` (taken as 16 bits) on the row of `index`; a value the row
  // does not know changes nothing (ActiveBreak: 0xFFFF clears the row).
  void SetShownValue(int index, int value);

  // Applies a settings snapshot to this page's rows (the settings-page
  // share of the main screen's view update). `values` may be changed where
  // a rule forces a value. Entries 16-26 are only read.
  void UpdateSettingsView(std::uint16_t flags, voltrane::SettingsArray& values,
                          const std::array<std::uint8_t, 9>& extra);
  // Runs the view update on the values the page shows now.
  void RefreshSettingsView(std::uint16_t flags);

  // Where the page reads settings 16-26 and the chosen sensors sub-page for
  // its rules (the sensors page's controls). Without it, the values of the
  // last snapshot and no sub-page are used.
  void SetSensorsLink(std::function<int(int index)> settingValue,
                      std::function<voltrane::SensorsSubPage()> subPage);

  // Called after a click on this page has changed its rows (an option, or
  // the defaults loaded in manual saving) and the page's view update has
  // run: the main screen lets the sensors page follow the rows its rules
  // read (cycle detection and the rest).
  void SetRowsChangedListener(std::function<void()> listener) { m_rowsChanged = std::move(listener); }

  bool AutomaticSaving() const;
  // The adapter edition as last reported: present, in its main program,
  // offering the Regional Lock. The Regional Lock button shows when all hold.
  bool AdapterOffersRegionalLock() const { return m_adapterPresent && m_adapterMainProgram && m_adapterLockCapable; }

  // The page's controls by window name (tests, screenshots).
  ToggleBtmpButton* OptionButton(int setting, int option) const;  // option kVibrationOption: SD_VIB
  wxWindow* Strip(int setting) const;
  BtmpButton* SaveButton() const { return m_btnSave; }
  BtmpButton* ReadButton() const { return m_btnRead; }
  BtmpButton* RegionalLockButton() const { return m_btnRegionalLock; }
  ToggleBtmpButton* AutosaveButton() const { return m_btnAutosave; }

 private:
  struct RowControls {
    const voltrane::SettingsRowLayout* layout = nullptr;
    ImagePanel* strip = nullptr;
    wxBitmap stripOff;
    wxBitmap stripOn;
    std::vector<ToggleBtmpButton*> buttons;  // in the catalogue's order (SD: the vibration switch last)
  };

  void BuildRows();
  void BuildCommands();
  const ImageSet* Set(const char* name);
  RowControls* RowFor(int setting);
  const RowControls* RowFor(int setting) const;

  // View update steps.
  void WriteBack(int index, int value);
  void ApplyView(std::uint16_t flags, voltrane::SettingsArray& values);
  void ApplyRowLook(RowControls& row, voltrane::OptionMask mask);
  void ApplyFsmRow(RowControls& row, voltrane::OptionMask mask, int variant);
  // The set button i of `row` shows for its availability (FSM: in the current family).
  const ImageSet* OwnSet(const RowControls& row, std::size_t i, bool available);
  void ApplyLifePictures(bool life);
  int OtherSetting(int index) const;

  // Handlers.
  void OnOption(int setting, int option);
  void OnSave(wxCommandEvent&);
  void OnRead(wxCommandEvent&);
  void OnAutosave(wxCommandEvent&);
  void OnDefaultSettings(wxCommandEvent&);
  void OnFactorySettings(wxCommandEvent&);
  void OnRegionalLock(wxCommandEvent&);
  void GuardMessage(voltrane::ClickGuard guard);
  void SetStatus(const wxString& text);
  void SetManualSaving(bool manual);

  ScreenContext& m_context;
  ImagePanel* m_page = nullptr;
  wxBitmap m_background;
  std::map<std::string, std::unique_ptr<ImageSet>> m_sets;
  std::vector<RowControls> m_rows;
  BtmpButton* m_btnSave = nullptr;
  BtmpButton* m_btnRead = nullptr;
  BtmpButton* m_btnDefaults = nullptr;
  ToggleBtmpButton* m_btnAutosave = nullptr;
  BtmpButton* m_btnFactory = nullptr;
  BtmpButton* m_btnRegionalLock = nullptr;

  // What the view keeps between updates: the last mask applied to each row
  // (the look its buttons show), the FSM picture family, the LowBatWarning
  // LiFe pictures, the trigger sensor status.
  std::array<int, voltrane::kOptionRowCount> m_lastMask{};
  int m_fsmVariant = 0;
  bool m_lifePictures = false;
  std::uint8_t m_sensorStatus = 0;
  // Settings 16-26 of the last snapshot, for the rules when no link is set.
  voltrane::SettingsArray m_snapshotValues{};
  std::function<int(int)> m_sensorsValue;
  std::function<voltrane::SensorsSubPage()> m_sensorsSubPage;
  std::function<void()> m_rowsChanged;

  // The page shows the connected unit's settings (a worker snapshot with
  // the rows has been applied since the unit was connected).
  bool m_unitRowsShown = false;
  // Rows whose shown value a save may send: from the unit, or chosen.
  std::bitset<16> m_rowKnown;
  // Changes made in manual saving that no Save has sent yet.
  bool m_unsavedChanges = false;

  bool m_adapterPresent = false;
  bool m_adapterMainProgram = false;
  bool m_adapterLockCapable = false;
};
