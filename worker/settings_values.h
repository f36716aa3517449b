// The 27 settings of the settings and sensors pages in their fixed order,
// and the block of their values that a save request carries.
//
// Values are the pages' own option numbers (not the unit's bytes); -1 asks
// the worker to leave that setting unchanged. The unit model numbers its
// settings differently (Device::GetSetting, 0..22).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace voltrane {

enum SettingIndex : int {
  D_Setting_FireSelectorMode = 0,
  D_Setting_PrecockingMode = 1,
  D_Setting_PrecockingBoost = 2,
  D_Setting_BurstMode = 3,
  D_Setting_Burst = 4,
  D_Setting_RofStabilization = 5,
  D_Setting_RofControl = 6,
  D_Setting_SniperDelay = 7,
  D_Setting_BatteryProtection = 8,
  D_Setting_BatteryCell = 9,
  D_Setting_LowBatWarning = 10,
  D_Setting_30RoundsLimit = 11,
  D_Setting_CycleDetection = 12,
  D_Setting_Equalizer = 13,
  D_Setting_GearRatio = 14,
  D_Setting_ActiveBreak = 15,
  D_Setting_TriggerSensitivity = 16,   // V2
  D_Setting_AugMode = 17,              // V2
  D_Setting_TriggerSensitivity1 = 18,  // V2
  D_Setting_TriggerSensitivity2 = 19,  // V2
  D_Setting_V3TriggerSensitivity = 20,
  D_Setting_TriggerMode = 21,  // V3
  D_Setting_V3TriggerSensitivity1 = 22,
  D_Setting_V3TriggerSensitivity2 = 23,
  D_Setting_SelectorMode = 24,          // V3
  D_Setting_SelectorCalibration1 = 25,  // V3
  D_Setting_SelectorCalibration2 = 26,  // V3
};

inline constexpr std::size_t kSettingCount = 27;

// The data block of E_WorkerMessage_SaveConfigAll and
// E_WorkerMessage_SaveConfigSensors, in SettingIndex order.
using SettingsValues = std::array<std::int16_t, kSettingCount>;

}  // namespace voltrane
