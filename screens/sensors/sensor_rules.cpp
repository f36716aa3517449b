/*
 * Computes the figures, texts and option masks that the sensors views show, from raw readings,
 * status bits and setting values. The functions keep no state; ComputeV2SensorRules is the largest
 * and builds its masks in steps, each narrowing the one before, then corrects the sensitivity pair
 * against the result.
 */
#include "screens/sensors/sensor_rules.h"

#include <cmath>

#include "core/text_helpers.h"

namespace voltrane::sensors {

// With min 200, max 600 and reading 400, f is 0.5, the argument 0.640625 and the result about
// 67.5. At f = 1 the root is 1.125, which gives exactly 100.
double TriggerLevelPercent(std::uint16_t reading, std::uint16_t min, std::uint16_t max) {
  const int span = int(max) - int(min);
  if (span <= 0) return 0.0;
  const double f = double(int(reading) - int(min)) / double(span);
  const double argument = 1.25 * f + 0.015625;
  // Below the curve's start the root has no value: the level is empty.
  if (argument <= 0.0) return 0.0;
  const double r = std::sqrt(argument) - 0.125;
  if (r <= 0.0) return 0.0;
  if (r >= 1.0) return 100.0;
  return r * 100.0;
}

double SelectorLevelPercent(std::uint16_t reading, std::uint16_t lo, std::uint16_t hi) {
  // An uncalibrated end takes the fixed scale, so reading 409 gives 50.
  if (lo == 0 || hi == 0) return double(reading) / 818.0 * 100.0;
  // Equal ends count as full for every reading, even one below them.
  if (lo == hi) return 100.0;
  if (reading <= lo) return 0.0;
  if (reading <= hi) return double(reading - lo) / double(hi - lo) * 100.0;
  return 100.0;
}

int TriggerShownValue(int d) {
  if (d >= 0) return d;
  if (d == -1) return 0;
  return d + 1;
}

std::string ReadoutText(int value) {
  if (value > 1023 || value < -1023) return std::string(17, ' ') + "ERROR";
  int blanks = 0;
  if (value >= 0) {
    // Each further digit takes two blanks away, and a minus sign one: 7 gets 25 blanks, 42 gets 23
    // and -7 gets 24. Four digits get none.
    blanks = value <= 9 ? 25 : value <= 99 ? 23 : value <= 999 ? 21 : 0;
  } else {
    blanks = value >= -9 ? 24 : value >= -99 ? 22 : value >= -999 ? 20 : 0;
  }
  return std::string(std::size_t(blanks), ' ') + IntToString(value);
}

std::uint8_t TriggerLedCode(std::uint8_t triggerBits) {
  if (triggerBits & 0x20) return 0;
  for (std::uint8_t bit = 0x01; bit <= 0x10; bit = std::uint8_t(bit << 1))
    if (triggerBits & bit) return bit;
  return 0;
}

const char* TriggerClickFile(std::uint8_t code, std::uint8_t previous) {
  // Moves between neighbouring codes sound the same both ways: 1 and 2 play E, 2 and 4 play D, 4
  // and 8 play C, 8 and 16 play B.
  switch (code) {
    case 0: return "click_100ms_A.wav";
    case 1: return "click_100ms_E.wav";
    case 2: return previous <= 2 ? "click_100ms_E.wav" : "click_100ms_D.wav";
    case 4: return previous <= 4 ? "click_100ms_D.wav" : "click_100ms_C.wav";
    case 8: return previous <= 8 ? "click_100ms_C.wav" : "click_100ms_B.wav";
    case 16: return previous == 0 ? "click_100ms_A.wav" : "click_100ms_B.wav";
    default: return "click_100ms_A.wav";
  }
}

std::optional<int> V3SelectorPosition(int selectorMode, std::uint8_t selectorBits) {
  if (selectorMode != 0 && selectorMode != 1) return std::nullopt;
  const std::uint8_t s = MaskedSelector(selectorBits);
  if (s == 0x10) return 0;
  // Bits 0x08 and 0x04 trade positions between the two modes. No bit, several bits or the value
  // 255 end in -1.
  if (s == 0x08) return selectorMode == 0 ? 2 : 1;
  if (s == 0x04) return selectorMode == 0 ? 1 : 2;
  return -1;
}

std::uint8_t MaskedSelector(std::uint8_t selectorBits) {
  // 255 has to be kept apart, since masking would turn it into 0x1c and hide that there is no
  // reading.
  return selectorBits == 255 ? std::uint8_t(255) : std::uint8_t(selectorBits & 0x1c);
}

bool TriggerRangeUsable(std::uint16_t low, std::uint16_t high) {
  // The width must be at least 3: 500 to 503 is usable, 500 to 502 is not.
  return low != 0 && high != 0 && low <= high && int(high) - int(low) >= 3;
}

namespace {

// Narrowing of the three sensitivity rows by one status bit.
struct StatusRow {
  std::uint8_t bit;
  int ts, ts1, ts2;  // -1: untouched, 0x100: set to 0, else AND mask
};
constexpr int kKeep = -1;
constexpr int kClear = 0x100;
constexpr StatusRow kStatusRows[] = {
    {0x10, 0xEF, 0xEF, kKeep}, {0x08, 0xE7, 0xE7, 0xE7}, {0x04, 0xE3, 0xE3, 0xE3},
    {0x02, 0xE1, kClear, 0xE1}, {0x01, kClear, kClear, kClear},
};

void Narrow(std::uint8_t& mask, int rule) {
  if (rule == kKeep) return;
  mask = rule == kClear ? std::uint8_t(0) : std::uint8_t(mask & rule);
}

// Takes a setting value from 1 to 4, not an option index: value 1 is bit 0x08, value 4 is bit
// 0x01.
bool Avail2(std::uint8_t mask, int value) { return value >= 1 && value <= 4 && (mask & (0x08 >> (value - 1))); }

}  // namespace

V2SensorRules ComputeV2SensorRules(int twoStage, int cycleDetection, std::uint8_t status, bool v2Rules,
                                   std::int16_t sensitivity1, std::int16_t sensitivity2) {
  V2SensorRules rules;
  rules.sensitivity1 = sensitivity1;
  rules.sensitivity2 = sensitivity2;
  V2SensorMasks& m = rules.masks;
  m.augMode = cycleDetection != 0 ? 0x03 : 0x00;
  // Two-stage operation opens the pair of rows and closes the single one; otherwise it is the
  // reverse.
  if (twoStage != 0) {
    m.sensitivity2 = 0x0F;
    m.sensitivity1 = 0x1E;
    m.sensitivity = 0;
  } else {
    m.sensitivity2 = 0;
    m.sensitivity1 = 0;
    m.sensitivity = 0x1F;
  }
  if (!v2Rules) return rules;

  // Leaves only second values above the first: sensitivity 1 at 2 turns 0x0F into 0x03, which is
  // values 3 and 4.
  switch (sensitivity1) {
    case 1: m.sensitivity2 &= 0xF7; break;
    case 2: m.sensitivity2 &= 0xF3; break;
    case 3: m.sensitivity2 &= 0xF1; break;
    case 4: m.sensitivity2 = 0; break;
    default: break;
  }
  if (status != 0) {
    // The rows add up, so a status with several bits set is narrowed by each of them.
    for (const StatusRow& row : kStatusRows) {
      if (!(status & row.bit)) continue;
      Narrow(m.sensitivity, row.ts);
      Narrow(m.sensitivity1, row.ts1);
      Narrow(m.sensitivity2, row.ts2);
    }
    if (status & 0x07) m.augMode = 0;
  }
  // Picks the lowest available value above sensitivity 1. With both at 1 and status 0x04 the mask
  // is 0x03, so 2 is passed over and 3 chosen. If nothing is available, a fixed higher value is
  // used.
  if (std::uint16_t(sensitivity2) <= std::uint16_t(sensitivity1)) {
    const std::uint8_t a = m.sensitivity2;
    switch (sensitivity1) {
      case 0:
        rules.sensitivity2 = Avail2(a, 1) ? 1 : Avail2(a, 2) ? 2 : Avail2(a, 3) ? 3 : Avail2(a, 4) ? 4 : 2;
        break;
      case 1: rules.sensitivity2 = Avail2(a, 2) ? 2 : Avail2(a, 3) ? 3 : Avail2(a, 4) ? 4 : 3; break;
      case 2: rules.sensitivity2 = Avail2(a, 3) ? 3 : 4; break;
      case 3: rules.sensitivity2 = 4; break;
      case 4:
        // Nothing lies above 4, so the first value gives way and the pair becomes 3 and 4.
        rules.sensitivity1 = 3;
        rules.sensitivity2 = 4;
        break;
      default: break;
    }
  }
  return rules;
}

bool SensitivityOptionAvailable(std::uint8_t mask, int option) {
  return option >= 0 && option <= 4 && (mask & (0x10 >> option));
}

bool Sensitivity2OptionAvailable(std::uint8_t mask, int option) {
  return option >= 0 && option <= 3 && (mask & (0x08 >> option));
}

}  // namespace voltrane::sensors
