// The sensors page of the main screen: the V2 and V3 sub-pages with their
// switch tabs, the sensor settings (16 to 26), the live sensor views, the
// V2 calibration panel, and the calibration windows it opens on behalf of
// the worker (the trigger and selector wizards, the selector warning).
//
// It applies EVT_WK_SETTINGS_VIEW (its share: the sensor rows, the V3
// sensor controls), EVT_WK_SENSOR_STATUS, EVT_WK_SENSORS_VIEW,
// EVT_WK_CALIBRATION_STEP, EVT_WK_TRIGGER_CALIBRATION and
// EVT_WK_SELECTOR_CALIBRATION, and raises EVT_MS_SENSOR_SETTINGS,
// EVT_MS_OPTIMAL_SETTINGS(_V3), EVT_MS_CALIBRATION_START, EVT_MS_CALIB_*,
// EVT_MS_TRIGGER_CALIBRATION and EVT_MS_SELECTOR_CALIBRATION.
//
// Settings that live on other pages (fire-selector mode, cycle detection)
// are read from the last settings snapshot the worker sent.
// Interface thread only. The page object belongs to the main screen; its
// controls to the window tree; the calibration windows are children of the
// main screen; the page's panel and those windows are destroyed with the
// page.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <wx/weakref.h>
#include <wx/window.h>

#include "screens/main/screen_page.h"
#include "screens/sensors/calibration_panel.h"
#include "screens/sensors/entry_rules.h"
#include "screens/sensors/sensors_v3_view.h"

class DialogSelectorWarning;
class ImagePanel;
class ScreenContext;
class SelectorCalibrationFrame;
class SensorsV2View;
class ToggleBtmpButton;
class TriggerCalibrationFrame;
class wxCommandEvent;
namespace voltrane {
class SoundPlayer;
}

class SensorsPage : public ScreenPage {
 public:
  // Receives the file name of a click sound to play (only called while the
  // option Sounds is "1").
  using ClickSink = std::function<void(const std::string& file)>;

  SensorsPage(wxWindow* pageHost, ScreenContext& context);
  ~SensorsPage() override;

  wxWindow* Panel() override;
  std::vector<voltrane::NotificationType> HandledNotifications() const override;
  void OnNotification(const voltrane::Notification& notification) override;
  std::optional<int> SettingValue(int index) const override;
  void OnShown() override;
  void OnIdentityChanged() override;

  // The settings view procedure's share of this page (flags as the worker
  // sends them), and its refresh from what the controls show.
  void UpdateSettingsView(std::uint16_t flags, SettingArray values, const std::array<std::uint8_t, 9>& extra);
  void RefreshSettingsView(std::uint16_t flags);

  void SetClickSink(ClickSink sink) { m_clickSink = std::move(sink); }

  // The settings page's side of the view update, which a click here runs
  // too: `settingValue` reads settings 0-15 as that page shows them (else
  // the last snapshot's), `refreshRows` runs that page's share with the
  // click's flags after this page's own (it forces PrecockingMode off with
  // a two-stage trigger, among others), so that the save that follows
  // carries every forced value.
  void SetSettingsLink(std::function<int(int index)> settingValue, std::function<void(std::uint16_t)> refreshRows);

  SensorsV2View& V2() { return *m_v2; }
  SensorsV3View& V3() { return *m_v3; }
  ToggleBtmpButton* TabV2() const { return m_tabV2; }
  ToggleBtmpButton* TabV3() const { return m_tabV3; }
  TriggerCalibrationFrame* TriggerWizard() const { return m_triggerWizard; }
  SelectorCalibrationFrame* SelectorWizard() const { return m_selectorWizard; }
  DialogSelectorWarning* SelectorWarning() const { return m_selectorWarning; }
  const voltrane::sensors::CalibrationPanel& CalibPanel() const { return m_calibPanel; }

 private:
  void BindHandlers();
  void OnTab(bool v3);
  void OnOption(int setting, int value, std::uint16_t flags);
  void OnSliderChanged(wxCommandEvent& event, int firstEntry);
  void OnTriggerSliderRelease(wxCommandEvent& event);
  void OnDualTriggerSliderRelease(wxCommandEvent& event);
  void OnSelectorSliderRelease(wxCommandEvent& event);
  void OnEntry(voltrane::sensors::EntryMember member);
  void OnLoadOptimal(bool v3);
  void ApplyCalibrationPanel(std::uint16_t flags, voltrane::sensors::CalibrationPanel::Source source);
  // Shows the selector warning when the option asks for it; false when the
  // user cancelled the change.
  bool ConfirmSelectorChange();
  void SetSettingValue(int index, int value);
  int CurrentValue(int index) const;
  // What the V3 live view reads of this page now.
  V3LiveContext LiveContext() const;
  void Play(const std::string& file);
  void Status(const wxString& text);

  ScreenContext& m_context;
  std::unique_ptr<PictureStore> m_pictures;
  ImagePanel* m_page = nullptr;
  ToggleBtmpButton* m_tabV2 = nullptr;
  ToggleBtmpButton* m_tabV3 = nullptr;
  std::unique_ptr<SensorsV2View> m_v2;
  std::unique_ptr<SensorsV3View> m_v3;
  TriggerCalibrationFrame* m_triggerWizard = nullptr;
  SelectorCalibrationFrame* m_selectorWizard = nullptr;
  DialogSelectorWarning* m_selectorWarning = nullptr;
  // The windows this page made; whichever of the page and the window tree
  // goes first, the page's destructor removes what is left, so no control
  // outlives the pictures it borrows.
  std::vector<wxWeakRef<wxWindow>> m_ownWindows;
  voltrane::sensors::CalibrationPanel m_calibPanel;
  SettingArray m_snapshot{};
  std::uint8_t m_sensorStatus = 0;
  ClickSink m_clickSink;
  std::function<int(int)> m_settingsValue;
  std::function<void(std::uint16_t)> m_refreshSettingsRows;
  std::unique_ptr<voltrane::SoundPlayer> m_soundPlayer;
};
