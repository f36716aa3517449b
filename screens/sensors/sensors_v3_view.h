// The V3 sensors sub-page: pendulum, trigger indicator, bar and readout;
// selector indicator, LED, bar and readout; the trigger-sensitivity,
// trigger-mode, selector-calibration and selector-mode panels with their
// sliders, entries, arrows and option rows; the three buttons. It builds
// the controls at their places and draws the settings view and the live
// view it is given; the sensors page binds the handlers and decides.
// Interface thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <wx/bitmap.h>
#include <wx/font.h>
#include <wx/timer.h>

#include "controls/quiet_timer.h"
#include "screens/sensors/picture_store.h"
#include "screens/sensors/sensor_rules.h"
#include "screens/sensors/sensors_v2_view.h"
#include "worker/notification.h"
#include "worker/settings_values.h"

class BitmapDualSlider;
class BitmapDualTriggerSlider;
class BitmapTriggerSlider;
class BtmpButton;
class ImagePanel;
class PaintedText;
class Pendulum;
class ProgressBar;
class SelectorIndicator;
class SelectorLed;
class TriggerIndicator;
class wxTextCtrl;

// The settings values a view step reads, in SettingIndex order.
using SettingArray = std::array<int, voltrane::kSettingCount>;

// What the live V3 view reads of the page besides the record.
struct V3LiveContext {
  int fireSelectorMode = 0;      // setting 0
  int selectorMode = 0;          // setting 24 as the page shows it
  bool selectorMode2Chosen = false;
  std::string noCalibrationReadings;  // option NoCalibrationReadings
  bool pageChosen = false;
  bool statusEmpty = false;
};

class SensorsV3View {
 public:
  using PlayClick = std::function<void(const std::string& file)>;
  using SetStatus = std::function<void(const wxString& text)>;

  SensorsV3View(wxWindow* pageSensors, const voltrane::LanguageResources& resources, long style);
  ~SensorsV3View();

  wxWindow* Panel() const;

  // Settings 20 to 26 as the sliders and rows show them.
  int SettingValue(int index) const;
  void SetSettingValue(int index, int value);

  // Steps of the settings view (flags 0x040, 0x080, and the V3 items of 0x002).
  void ApplyTriggerRange(std::uint16_t low, std::uint16_t high, SettingArray& values,
                         const std::string& noCalibrationReadings);
  void ApplySelectorPoints(const SettingArray& values, std::uint16_t rangeLow, std::uint16_t rangeHigh,
                           const std::string& noCalibrationReadings);
  void ApplyTriggerControls(const SettingArray& values);
  void ApplySelectorControls(const SettingArray& values);
  bool TriggerCalibrated() const { return m_triggerCalibrated; }
  bool SelectorCalibrated() const { return m_selectorCalibrated; }
  std::uint16_t TriggerRangeLow() const { return m_rangeLow; }
  std::uint16_t TriggerRangeHigh() const { return m_rangeHigh; }

  // One reading record: its clicks and status lines at once; its picture
  // at once when the view is shown on screen, else the last such record is
  // kept for ShowUnshownReadings. A reset applies at once.
  void UpdateSensorReadouts(const voltrane::SensorReadingsEventData& record, const V3LiveContext& context,
                            const PlayClick& play, const SetStatus& status);
  // Shows the last reading that came while the view was hidden (none: nothing).
  void ShowUnshownReadings(const V3LiveContext& context);

  // Controls the page's handlers use.
  BitmapTriggerSlider* TriggerSlider() const { return m_triggerSlider; }
  BitmapDualTriggerSlider* DualTriggerSlider() const { return m_dualTriggerSlider; }
  BitmapDualSlider* SelectorSlider() const { return m_selectorSlider; }
  // Entries in the order trigger, trigger 1, trigger 2, point 1, point 2.
  wxTextCtrl* Entry(int i) const { return m_entries[std::size_t(i)]; }
  BtmpButton* LeftArrow(int i) const { return m_leftArrows[std::size_t(i)]; }
  BtmpButton* RightArrow(int i) const { return m_rightArrows[std::size_t(i)]; }
  OptionRow& TriggerModeRow() { return m_triggerModeRow; }
  OptionRow& SelectorModeRow() { return m_selectorModeRow; }
  SelectorIndicator* Indicator() const { return m_selectorIndicator; }
  TriggerIndicator* TriggerStrip() const { return m_triggerIndicator; }
  SelectorLed* Led() const { return m_selectorLed; }
  ProgressBar* TriggerBar() const { return m_triggerBar; }
  ProgressBar* SelectorBar() const { return m_selectorBar; }
  Pendulum* Dial() const { return m_pendulum; }
  PaintedText* TriggerReadout() const { return m_triggerReadout; }
  PaintedText* SelectorReadout() const { return m_selectorReadout; }
  ImagePanel* Marker(int i) const { return m_markers[std::size_t(i)]; }  // 0, 1 selector; 2, 3, 4 trigger
  BtmpButton* TriggerCalibrationButton() const { return m_btnTriggerCalibration; }
  BtmpButton* LoadOptimalButton() const { return m_btnLoadOptimal; }
  BtmpButton* SelectorCalibrationButton() const { return m_btnSelectorCalibration; }
  ImagePanel* GearLed() const { return m_gearLed; }
  bool GearLit() const;

 private:
  void BuildLiveView();
  void BuildPanels();
  void BuildEntries();
  wxTextCtrl* MakeEntry(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxString& text);
  void PlaceTriggerMarkers(int triggerMode, bool on);
  void PlaceSelectorMarkers(bool on);
  void ShowSelectorControls(bool on);
  PaintedText* MakeReadout(const wxPoint& pos);
  void SetGearLit(bool lit);
  void SetReadout(PaintedText* readout, const wxString& text, const wxColour& colour);
  // The two halves of a reading: what is heard and said, and what is seen.
  void PlayAndReport(const voltrane::SensorReadingsEventData& record, const V3LiveContext& context,
                     const PlayClick& play, const SetStatus& status);
  void ShowReadings(const voltrane::SensorReadingsEventData& record, const V3LiveContext& context);
  void ShowFrameReadings();  // the display frame's tick

  PictureStore m_pictures;
  long m_style;
  wxFont m_font;
  ImagePanel* m_page = nullptr;
  std::array<ImagePanel*, 5> m_markers{};
  const wxBitmap* m_markerOn = nullptr;
  const wxBitmap* m_markerOff = nullptr;
  ImagePanel* m_selectorName = nullptr;
  ImagePanel* m_triggerName = nullptr;
  const wxBitmap* m_selectorNameOn = nullptr;
  const wxBitmap* m_selectorNameOff = nullptr;
  const wxBitmap* m_triggerNameOn = nullptr;
  const wxBitmap* m_triggerNameOff = nullptr;
  ImagePanel* m_gearLed = nullptr;
  wxBitmap m_gearLedLit;
  wxBitmap m_gearLedOff;
  Pendulum* m_pendulum = nullptr;
  ProgressBar* m_triggerBar = nullptr;
  ProgressBar* m_selectorBar = nullptr;
  PaintedText* m_triggerReadout = nullptr;
  PaintedText* m_selectorReadout = nullptr;
  TriggerIndicator* m_triggerIndicator = nullptr;
  SelectorIndicator* m_selectorIndicator = nullptr;
  SelectorLed* m_selectorLed = nullptr;
  ImagePanel* m_triggerPanel = nullptr;
  ImagePanel* m_triggerModePanel = nullptr;
  ImagePanel* m_selectorPanel = nullptr;
  ImagePanel* m_selectorModePanel = nullptr;
  std::array<const wxBitmap*, 6> m_panelPictures{};  // trigger, trigger mode, selector: active, off
  BitmapTriggerSlider* m_triggerSlider = nullptr;
  BitmapDualTriggerSlider* m_dualTriggerSlider = nullptr;
  BitmapDualSlider* m_selectorSlider = nullptr;
  OptionRow m_triggerModeRow;
  OptionRow m_selectorModeRow;
  std::array<wxTextCtrl*, 5> m_entries{};
  std::array<BtmpButton*, 5> m_leftArrows{};
  std::array<BtmpButton*, 5> m_rightArrows{};
  BtmpButton* m_btnTriggerCalibration = nullptr;
  BtmpButton* m_btnLoadOptimal = nullptr;
  BtmpButton* m_btnSelectorCalibration = nullptr;
  // The settings view's calibration state (kept between calls).
  std::uint16_t m_rangeLow = 100;
  std::uint16_t m_rangeHigh = 400;
  bool m_triggerCalibrated = true;
  bool m_selectorCalibrated = true;
  // The live view's kept values.
  std::uint8_t m_lastSelector = voltrane::sensors::kNoKeptValue;
  std::uint8_t m_lastStage = voltrane::sensors::kNoKeptValue;
  std::optional<voltrane::SensorReadingsEventData> m_unshownReadings;
  // A shown view draws the last reading once a display frame.
  std::optional<std::pair<voltrane::SensorReadingsEventData, V3LiveContext>> m_frameReadings;
  QuietTimer m_frameTimer;
};
