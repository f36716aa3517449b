// The sensors page's rules that need no window: the live view's levels,
// readout texts, trigger LED codes and click sounds, the selector
// position, the trigger range check and the V2 sensitivity rows'
// availability. Pure functions; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace voltrane::sensors {

// Flags of the live sensor records.
inline constexpr std::uint8_t kSensorViewUpdate = 0x01;
inline constexpr std::uint8_t kSensorViewReset = 0x02;
// A kept live-view value that has not been set since start or a reset.
inline constexpr std::uint8_t kNoKeptValue = 254;

// The trigger level in percent, 0..100, of a reading over the calibrated
// range [min, max] on the square-root curve r = sqrt(1.25 f + 1/64) - 1/8.
// Readings below the minimum give 0 (the difference is signed: no unsigned
// wrap-around), as do ranges without width; never a NaN.
double TriggerLevelPercent(std::uint16_t reading, std::uint16_t min, std::uint16_t max);

// The selector level in percent of a reading over [lo, hi]; with either end
// 0 the fixed scale of 818 per 100 %, not limited (the LED limits it).
double SelectorLevelPercent(std::uint16_t reading, std::uint16_t lo, std::uint16_t hi);

// The value the trigger readout shows for d = reading - min: d from 0 up,
// 0 for -1, and d + 1 below that.
int TriggerShownValue(int d);

// A V3 readout: the value right-aligned with leading blanks, or the ERROR
// text beyond +-1023.
std::string ReadoutText(int value);

// The V2 trigger LED code: 0 for a sensor error (0x20) or no position,
// else the lowest of the position bits 0x01..0x10.
std::uint8_t TriggerLedCode(std::uint8_t triggerBits);
// The click file for a move of the trigger LED code from `previous` to
// `code` (both already known to differ).
const char* TriggerClickFile(std::uint8_t code, std::uint8_t previous);

// The V3 selector indicator's position for selector mode 0 or 1 and the
// masked selector bits; nothing for selector modes above 1 (no call).
std::optional<int> V3SelectorPosition(int selectorMode, std::uint8_t selectorBits);

// The V2 view's selector value: 255 for no reading, else the bits 0x1c.
std::uint8_t MaskedSelector(std::uint8_t selectorBits);

// A trigger calibration range the trigger controls can use.
bool TriggerRangeUsable(std::uint16_t low, std::uint16_t high);

// Masks of the V2 sensor rows (bit layout of the option masks: on
// TRIGGER_SENSITIVITY and TRIGGER_SENSITIVITY1 option k is 0x10 >> k, on
// TRIGGER_SENSITIVITY2 option k is 0x08 >> k; on AUG_MODE option k is 1 << k).
struct V2SensorMasks {
  std::uint8_t sensitivity = 0x1F;
  std::uint8_t augMode = 0x03;
  std::uint8_t sensitivity1 = 0;
  std::uint8_t sensitivity2 = 0;
};

// What the V2 sensor rows allow and which values they must show.
struct V2SensorRules {
  V2SensorMasks masks;
  std::int16_t sensitivity1 = 0;  // setting 18 after the correction
  std::int16_t sensitivity2 = 0;  // setting 19 after the correction
};

// The V2 rows' rules. `twoStage` is the generation's two-stage value;
// `cycleDetection` setting 12; `status` the kept trigger sensor status;
// `v2Rules` whether the per-value narrowing of V2 and UNKNOWN units applies.
V2SensorRules ComputeV2SensorRules(int twoStage, int cycleDetection, std::uint8_t status, bool v2Rules,
                                   std::int16_t sensitivity1, std::int16_t sensitivity2);

// Whether an option of a V2 sensor row is available under `mask`.
bool SensitivityOptionAvailable(std::uint8_t mask, int option);   // rows 16, 18
bool Sensitivity2OptionAvailable(std::uint8_t mask, int option);  // row 19

}  // namespace voltrane::sensors
