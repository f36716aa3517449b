// Which options of the settings rows are available and which values are
// forced, for one settings snapshot and the identity of the connected unit.
// Pure: no windows, no state; the caller keeps the last sensor status and
// applies the outcome to its controls.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "screens/main/device_identity.h"
#include "worker/settings_values.h"

namespace voltrane {

// The parts of a settings snapshot that a view update runs (any combination).
enum SettingsViewFlag : std::uint16_t {
  SETTINGS_VIEW_ROWS = 0x001,            // settings-page rules, values 0-15, row looks
  SETTINGS_VIEW_SENSORS = 0x002,         // sensor rules, values 1 and 16-19, sensor views
  SETTINGS_VIEW_STATUS = 0x004,          // take the trigger sensor status byte
  SETTINGS_VIEW_ONLY_AUTOSAVE = 0x008,   // skipped while manual saving is chosen
  SETTINGS_VIEW_DEFAULTS = 0x010,        // write the default values into the view
  SETTINGS_VIEW_CD_RESETS_MODE = 0x020,  // cycle detection off resets the two-stage trigger
  SETTINGS_VIEW_TRIGGER_RANGE = 0x040,
  SETTINGS_VIEW_SELECTOR_POINTS = 0x080,
  SETTINGS_VIEW_SELECTOR_MODE2 = 0x100,   // selector mode 2 with cycle detection on: trigger mode 1
  SETTINGS_VIEW_SELECTOR_MODE01 = 0x200,  // selector mode 0 or 1: trigger mode 0
};

// The option rows that have an availability mask. On every row but the
// three V2 sensitivity rows bit k is option k; on TriggerSensitivity and
// TriggerSensitivity1 option k is bit 0x10 >> k, on TriggerSensitivity2
// option k (value k + 1) is bit 0x08 >> k. A mask of 0 makes the row
// unavailable. BatteryProtection has no mask: it is always available.
enum class OptionRow : int {
  FireSelectorMode,
  PrecockingMode,
  PrecockingBoost,
  BurstMode,
  Burst,
  RofStabilization,
  RofControl,
  SniperDelay,  // the five delays and the vibration switch alike
  BatteryCell,
  LowBatWarning,
  RoundsLimit30,
  CycleDetection,
  Equalizer,
  GearRatio,
  ActiveBreak,
  TriggerSensitivity,
  AugMode,
  TriggerSensitivity1,
  TriggerSensitivity2,
};
inline constexpr int kOptionRowCount = 19;

using OptionMask = std::uint8_t;
using RowMasks = std::array<OptionMask, kOptionRowCount>;
// The snapshot's values in SettingIndex order; rules write forced values
// into it and later rules see them.
using SettingsArray = std::array<std::int16_t, kSettingCount>;

inline OptionMask& MaskOf(RowMasks& masks, OptionRow row) { return masks[static_cast<int>(row)]; }
inline OptionMask MaskOf(const RowMasks& masks, OptionRow row) { return masks[static_cast<int>(row)]; }

// Which sensors sub-page is chosen, read for a unit of type "UNKNOWN".
enum class SensorsSubPage { None, V2, V3 };

struct SettingsRulesInput {
  std::uint16_t flags = 0;
  DeviceIdentity identity;
  std::uint8_t sensorStatus = 0;  // the last status byte kept by the view
  SensorsSubPage subPage = SensorsSubPage::None;
};

struct SettingsRulesOutcome {
  // The masks as the sensors step shows them (after the sensor rules):
  // Equalizer, PrecockingMode, the four V2 sensor rows, FireSelectorMode
  // and ActiveBreak.
  RowMasks sensorMasks{};
  // The masks of the settings-page rows after the settings-page rules and,
  // for a defaults load, the defaults' masks.
  RowMasks masks{};
  // Under SETTINGS_VIEW_DEFAULTS: the (setting, value) pairs to write into
  // the view, in this order. The value array does not take them.
  std::vector<std::pair<int, int>> defaults;
};

// Runs the rule groups in their fixed order: cycle detection (always), the
// selector-mode rules (0x100, 0x200), the sensor rules (0x002), the
// settings-page rules (0x001) and the defaults (0x010). Masks not touched
// by a group keep their full value.
SettingsRulesOutcome EvaluateSettingsRules(const SettingsRulesInput& input, SettingsArray& values);

// The mask every row has when no rule narrows it.
RowMasks FullMasks();

// Whether the unit's firmware version refuses the Regional Lock before it
// is asked: a V2 NORMAL main program of exactly 1.7 or 1.8.
bool FirmwareRefusesRegionalLock(const DeviceIdentity& identity);

}  // namespace voltrane
