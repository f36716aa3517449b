// The V2 sensors sub-page: the live view of the gear, selector and trigger
// sensors, the four option rows of settings 16 to 19, the optimal-settings
// button and the selector calibration panel. It builds the controls at
// their places and shows what it is told; the sensors page binds the
// handlers and decides. Interface thread only; the controls belong to the
// window tree, the pictures to the view.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <wx/bitmap.h>

#include "screens/sensors/picture_store.h"
#include "screens/sensors/sensor_rules.h"

class BtmpButton;
class ImagePanel;
class ImageSet;
class ToggleBtmpButton;
class wxBitmap;
class wxWindow;

// A picture panel that switches between its normal, lit and error pictures.
struct SensorLamp {
  ImagePanel* panel = nullptr;
  const wxBitmap* normal = nullptr;
  const wxBitmap* lit = nullptr;
  const wxBitmap* error = nullptr;
  // 0 normal, 1 lit, 2 error; repaints only a new look.
  void Show(int look);
};

// One option row of settings 16 to 19 (V2) or 21, 24 (V3).
struct OptionRow {
  int setting = 0;
  int valueOffset = 0;  // setting 19: option k means k + 1
  ImagePanel* strip = nullptr;
  const wxBitmap* stripAvailable = nullptr;
  const wxBitmap* stripUnavailable = nullptr;
  std::vector<ToggleBtmpButton*> buttons;
  std::vector<const ImageSet*> sets;
  std::vector<const ImageSet*> altSets;  // empty for rows without them
  std::vector<wxWindowID> ids;
  std::uint8_t lastMask = 0;
  bool reversedBits = false;  // sensitivity rows: option k is bit (top >> k)
  std::uint8_t topBit = 0x10;

  // The chosen option's value, -1 when none.
  int Value() const;
  // Chooses the option of `value`; -1 (0xFFFF) chooses none when `noneOk`;
  // any other value outside the row leaves it unchanged.
  void SetValue(int value, bool noneOk);
  bool OptionBit(std::uint8_t mask, int option) const;
  // Applies a new availability mask when it differs from the last one.
  void ApplyMask(std::uint8_t mask);
};

class SensorsV2View {
 public:
  using PlayClick = std::function<void(const std::string& file)>;

  SensorsV2View(wxWindow* pageSensors, const voltrane::LanguageResources& resources, long style);
  ~SensorsV2View();

  wxWindow* Panel() const;

  // Settings 16 to 19 as their rows show them.
  int SettingValue(int index) const;
  void SetSettingValue(int index, int value);
  OptionRow& Row(int index);

  // The live view of a SensorStatusEventData record; `cycleDetection` and
  // `augMode` are settings 12 and 17.
  void UpdateSensorLeds(std::uint8_t flags, const std::array<std::uint8_t, 5>& states, int cycleDetection,
                        int augMode, const PlayClick& play);

  // The calibration panel's view of a step (0 idle .. 5 cancelled).
  void ShowCalibrationStep(int step);

  BtmpButton* CalibStart() const { return m_btnCalibStart; }
  BtmpButton* CalibNext() const { return m_btnCalibNext; }
  BtmpButton* CalibCancel() const { return m_btnCalibCancel; }
  ImagePanel* CalibPanel() const { return m_calibPanel; }
  const wxBitmap* CalibPicture(int step) const { return m_calibPictures[step]; }
  // The five trigger lamps, one over the other in one window.
  ImagePanel* TriggerLeds() const { return m_triggerLeds; }
  bool TriggerLedLit(int i) const { return (m_triggerLedsLit >> i) & 1; }
  SensorLamp& FirePosition(int i) { return m_firePositions[i]; }

 private:
  SensorLamp MakeLamp(wxWindow* parent, const std::string& base, const wxPoint& pos, const wxSize& size,
                      bool withError);
  void BuildLiveView();
  void ShowTriggerLeds(std::uint8_t lit);
  void BuildRows();
  void BuildCalibrationPanel();

  PictureStore m_pictures;
  long m_style;
  ImagePanel* m_page = nullptr;
  ImagePanel* m_gearStrip = nullptr;
  ImagePanel* m_stageStrip = nullptr;
  SensorLamp m_gearLed, m_gearMark1, m_gearMark2, m_selectorLed1, m_selectorLed2;
  std::array<SensorLamp, 3> m_firePositions;
  std::array<SensorLamp, 5> m_triggerMarks;
  ImagePanel* m_triggerLeds = nullptr;
  std::array<const wxBitmap*, 5> m_triggerLedPictures{};
  std::array<std::optional<wxBitmap>, 32> m_triggerLedLooks;  // by lit lamps, built when first shown
  std::uint8_t m_triggerLedsLit = 0xFF;  // bit i: lamp i; 0xFF: nothing shown yet
  SensorLamp m_stageMark, m_stage1Mark, m_stage2Mark;
  std::array<OptionRow, 4> m_rows;
  BtmpButton* m_btnLoadOptimal = nullptr;
  ImagePanel* m_calibPanel = nullptr;
  std::array<const wxBitmap*, 6> m_calibPictures{};
  const ImageSet* m_imgCalibNext = nullptr;
  const ImageSet* m_imgCalibSave = nullptr;
  BtmpButton* m_btnCalibStart = nullptr;
  BtmpButton* m_btnCalibNext = nullptr;
  BtmpButton* m_btnCalibCancel = nullptr;
  std::uint8_t m_lastSelector = voltrane::sensors::kNoKeptValue;
  std::uint8_t m_lastTriggerCode = voltrane::sensors::kNoKeptValue;
};
