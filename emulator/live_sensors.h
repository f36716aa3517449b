// The unit's live sensors as its 'A' reply reports them: the temperature
// sensor, the selector lever, the trigger, the gear (cycle) sensor and the
// external light.
//
// Hands. Unless the scenario keeps the sensors still, a user works the unit
// in a fixed cycle (kHands in live_sensors.cpp) that begins two seconds
// after power-on, so that a connection finds the trigger released and the
// lever on SAFE: the lever through its positions and back, the trigger
// pulled through and released on each of SAFE, SEMI and AUTO. A test
// control (HoldSelector, HoldTriggerPull) holds its input where it puts it
// from then on. Everything follows the unit's time since power-on, so runs
// on the virtual clock are deterministic.
//
// Readings (what the sensors give, whatever the unit's calibration says):
//  - temperature word (word 0 on both generations): raw 188 to 192, about
//    29 down to 24 degrees, drifting a count a second; inside the stored
//    temperature extremes and the statistics' valid range;
//  - V3 selector and trigger words: 5 times the reading the program shows,
//    plus 2; bit 15 set while too much external light reaches the sensors.
//    Selector 104, 280, 480, 630, 796 along the lever's travel, trigger 60
//    released to 790 pulled through (the factory calibration), each with a
//    wobble of a count or two;
//  - V2 selector lines: an auto-line and a safe-line word per lever position.
// Status the unit derives from them (stage bytes 133 reached, 63 not):
//  - V3 selector bits: the reading against the switching points (bytes
//    65-68): below the first point 0x10 (SAFE), below the second the middle
//    position, else the far end; the middle is 0x08 (SEMI) and the far end
//    0x04 (AUTO), except in selector mode 0 (AK order: SAFE, AUTO, SEMI);
//    0xFF (no reading) while either point is 0;
//  - V2 selector bits by lever position: 0x10 SAFE, 0x08 SEMI, 0x04 AUTO; a
//    lever between two positions reports the one nearer SAFE, as the V3
//    points of the factory image do;
//  - V3 stages: with trigger mode 1 (two stages, bits 7-6 of byte 2) stage 1
//    at the stage-1 point (14 bits of bytes 2/15) and stage 2 at the stage-2
//    point (16:17); in the other modes stage 1 at the one-stage point
//    (78:79) and stage 2 never;
//  - V2 trigger positions (status byte 77): five at 10, 30, 50, 70 and 90 %
//    of the pull, 0x10 the first to 0x01 the fifth, every position passed
//    set; released, none is set, so the trigger-sensor mask flags nothing.
//    With AugMode (byte 15) 1 stage 1 at position byte 16 and stage 2 at
//    byte 17; otherwise stage 1 at position byte 2 and stage 2 never;
//  - gear sensor (V3 byte 6, V2 byte 75): while the unit fires (stage 1
//    reached, lever off SAFE) 1 for the first 20 ms of every 40 ms cycle,
//    else 0.
// Reply payloads, 11 bytes: V3 temperature, selector and trigger words, gear,
// selector bits, 0, stage 1, stage 2; V2 temperature, auto-line and
// safe-line words, then the five status bytes 75-79 (gear, selector bits,
// trigger positions, stage 1, stage 2), which the V2 unit also shows at
// those EEPROM addresses.
// Plain value type, not thread-safe.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "emulator/scenario.h"
#include "emulator/unit_eeprom.h"

namespace voltrane {

// Lever positions along the selector's travel, named as on a unit with the
// G36 order (mode 1).
enum class SelectorPosition { kSafe, kSafeSemi, kSemi, kSemiAuto, kAuto };

inline constexpr std::uint8_t kStageReached = 133;
inline constexpr std::uint8_t kStageOpen = 63;

class LiveSensors {
 public:
  explicit LiveSensors(bool moving) : m_moving(moving) {}

  void HoldSelector(SelectorPosition position) { m_heldSelector = position; }
  // Percent of the full pull, clamped to 0..100.
  void HoldTriggerPull(int percent) { m_heldPull = percent < 0 ? 0 : (percent > 100 ? 100 : percent); }
  void SetExternalLight(bool on) { m_externalLight = on; }

  // The 'A' reply payload `since_power_on_ms` after power-on, judged by the
  // settings and calibration in `eeprom`. Empty for other kinds than V2, V3.
  std::vector<std::uint8_t> AdcPayload(UnitKind kind, const UnitEeprom& eeprom,
                                       std::uint64_t since_power_on_ms) const;
  // The V2 status bytes 75-79 at that moment.
  std::array<std::uint8_t, 5> V2Status(const UnitEeprom& eeprom, std::uint64_t since_power_on_ms) const;

 private:
  struct Hands {
    SelectorPosition lever;
    int pull;  // percent
  };
  Hands HandsAt(std::uint64_t since_power_on_ms) const;

  bool m_moving;
  std::optional<SelectorPosition> m_heldSelector;
  std::optional<int> m_heldPull;
  bool m_externalLight = false;
};

}  // namespace voltrane
