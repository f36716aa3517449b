/*
 * Computes what the unit's sensors report at time t. HandsAt gives the lever position and trigger
 * pull, from a repeating script or from held values; V2Status and AdcPayload turn them into bytes,
 * using thresholds from the unit's EEPROM. A kV2 payload embeds V2Status, while a kV3 payload
 * derives its status from the readings it has just formed. Nothing is carried over between calls,
 * so the same time, EEPROM and settings give the same bytes.
 */
#include "emulator/live_sensors.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace voltrane {
namespace {

struct LeverRow {
  SelectorPosition position;
  std::uint16_t v2_auto_line;  // raw words
  std::uint16_t v2_safe_line;
  std::uint8_t v2_bits;
  std::uint16_t v3_reading;  // as the program shows it (raw / 5)
};

constexpr LeverRow kLever[] = {
    {SelectorPosition::kSafe, 120, 900, 0x10, 104},
    {SelectorPosition::kSafeSemi, 300, 520, 0x10, 280},
    {SelectorPosition::kSemi, 120, 120, 0x08, 480},
    {SelectorPosition::kSemiAuto, 520, 300, 0x08, 630},
    {SelectorPosition::kAuto, 900, 120, 0x04, 796},
};

// The user's cycle: from each row's time the lever stands at its position
// and the pull moves in a straight line to the next row's pull.
struct HandsRow {
  std::uint32_t at_ms;
  SelectorPosition lever;
  std::uint8_t pull;  // percent
};

// Rows must rise in time from 0 and end before kHandsPeriodMs, because HandsAt scans forward and
// stops at the first later row. The last row matches the first in lever and pull, so the cycle
// repeats without a jump.
constexpr HandsRow kHands[] = {
    {0, SelectorPosition::kSafe, 0},        {400, SelectorPosition::kSafe, 0},
    {900, SelectorPosition::kSafe, 100},    {1100, SelectorPosition::kSafe, 100},
    {1400, SelectorPosition::kSafe, 0},     {1600, SelectorPosition::kSafeSemi, 0},
    {1800, SelectorPosition::kSemi, 0},     {2200, SelectorPosition::kSemi, 100},
    {2500, SelectorPosition::kSemi, 100},   {2800, SelectorPosition::kSemi, 0},
    {3000, SelectorPosition::kSemiAuto, 0}, {3200, SelectorPosition::kAuto, 0},
    {3600, SelectorPosition::kAuto, 100},   {3900, SelectorPosition::kAuto, 100},
    {4200, SelectorPosition::kAuto, 0},     {4400, SelectorPosition::kSemiAuto, 0},
    {4600, SelectorPosition::kSemi, 0},     {4800, SelectorPosition::kSafeSemi, 0},
    {5000, SelectorPosition::kSafe, 0},
};
constexpr std::uint32_t kHandsPeriodMs = 5200;
// Until this time the scripted lever stays at safe with no pull; the cycle is counted from here.
constexpr std::uint32_t kPickUpMs = 2000;

// Trigger readings at 0 and 100 percent pull, on the same scale as v3_reading.
constexpr unsigned kTriggerReleased = 60;
constexpr unsigned kTriggerPulled = 790;
constexpr std::uint64_t kGearCycleMs = 40;

const LeverRow& RowOf(SelectorPosition position) {
  for (const LeverRow& r : kLever) {
    if (r.position == position) return r;
  }
  return kLever[0];
}

// High byte first: bytes 1 and 44 give 300.
unsigned Word(const UnitEeprom& e, std::size_t high) { return e.At(high) << 8 | e.At(high + 1); }

// A mode-and-value pair: the mode in bits 7-6 of the high byte, the value in
// its bits 5-0 and the whole low byte.
unsigned Value14(const UnitEeprom& e, std::size_t high, std::size_t low) {
  // The mask removes the mode: high byte 0x41 and low byte 0x2C give mode 1 and value 300.
  return (e.At(high) & 0x3Fu) << 8 | e.At(low);
}

std::uint8_t Stage(bool reached) { return reached ? kStageReached : kStageOpen; }

void PushWord(std::vector<std::uint8_t>& out, unsigned word) {
  out.push_back(static_cast<std::uint8_t>((word >> 8) & 0xFF));
  out.push_back(static_cast<std::uint8_t>(word & 0xFF));
}

// While stage 1 is reached, the result is true for the first half of each 40 ms cycle: at t = 1010
// the remainder is 10 and it fires, at 1030 it is 30 and it does not. 0xFF, the code for an unset
// selector, counts as safe.
bool Fires(bool stage1, std::uint8_t selector_bits, std::uint64_t t) {
  const bool safe = selector_bits == 0x10 || selector_bits == 0xFF;
  return stage1 && !safe && t % kGearCycleMs < kGearCycleMs / 2;
}

}  // namespace

LiveSensors::Hands LiveSensors::HandsAt(std::uint64_t t) const {
  Hands hands{SelectorPosition::kSafe, 0};
  if (m_moving && t >= kPickUpMs) {
    // The test above keeps this unsigned subtraction from wrapping.
    const std::uint32_t c = static_cast<std::uint32_t>((t - kPickUpMs) % kHandsPeriodMs);
    std::size_t i = 0;
    while (i + 1 < std::size(kHands) && kHands[i + 1].at_ms <= c) ++i;
    const HandsRow& row = kHands[i];
    const bool last = i + 1 == std::size(kHands);
    // The last row has no successor, so it runs to the end of the period and towards the first
    // row's pull.
    const std::uint32_t next_at = last ? kHandsPeriodMs : kHands[i + 1].at_ms;
    const int next_pull = last ? kHands[0].pull : kHands[i + 1].pull;
    const int span = static_cast<int>(next_at - row.at_ms);
    // At t = 2650, c is 650: the row at 400 applies, the next is at 900 with pull 100, so the pull
    // is 100 * 250 / 500 = 50. Signed arithmetic lets the pull fall as well, and multiplying
    // before dividing keeps the precision.
    hands = {row.lever, row.pull + (next_pull - row.pull) * static_cast<int>(c - row.at_ms) / span};
  }
  // Held values override the script separately, so one can be held while the other keeps moving.
  // They also apply before pick-up and when nothing moves.
  if (m_heldSelector) hands.lever = *m_heldSelector;
  if (m_heldPull) hands.pull = *m_heldPull;
  return hands;
}

std::array<std::uint8_t, 5> LiveSensors::V2Status(const UnitEeprom& e, std::uint64_t t) const {
  const Hands hands = HandsAt(t);
  // The five positions are passed at 10, 30, 50, 70 and 90 percent. A pull of 50 passes the first
  // three and sets bits 0x10, 0x08 and 0x04, which makes 0x1C.
  const auto passed = [&hands](unsigned position) { return hands.pull >= 10 + 20 * static_cast<int>(position); };
  std::uint8_t positions = 0;
  for (unsigned k = 0; k < 5; ++k) {
    if (passed(k)) positions = static_cast<std::uint8_t>(positions | (0x10 >> k));
  }
  const bool two_stage = e.At(15) == 1;
  // The EEPROM byte can hold up to 255 but there are only five positions, so larger values count
  // as the last one, reached at 90 percent.
  const bool stage1 = passed(std::min<unsigned>(two_stage ? e.At(16) : e.At(2), 4));
  const bool stage2 = two_stage && passed(std::min<unsigned>(e.At(17), 4));
  const std::uint8_t bits = RowOf(hands.lever).v2_bits;
  return {static_cast<std::uint8_t>(Fires(stage1, bits, t) ? 1 : 0), bits, positions, Stage(stage1), Stage(stage2)};
}

std::vector<std::uint8_t> LiveSensors::AdcPayload(UnitKind kind, const UnitEeprom& e, std::uint64_t t) const {
  // Other kinds get an empty payload. For these two it is 11 bytes: three words, high byte first,
  // then five status bytes.
  if (kind != UnitKind::kV2 && kind != UnitKind::kV3) return {};
  const Hands hands = HandsAt(t);
  const LeverRow& lever = RowOf(hands.lever);
  const unsigned wobble = static_cast<unsigned>((t / 10) % 3);
  const unsigned phase = static_cast<unsigned>((t / 1000) % 8);
  std::vector<std::uint8_t> p;
  // A slow triangle, one step a second: 188 up to 192 and back to 189 over eight seconds.
  PushWord(p, 188 + (phase < 4 ? phase : 8 - phase));
  if (kind == UnitKind::kV2) {
    PushWord(p, lever.v2_auto_line + wobble);
    PushWord(p, lever.v2_safe_line + wobble);
    for (std::uint8_t b : V2Status(e, t)) p.push_back(b);
    return p;
  }

  const unsigned selector = lever.v3_reading + wobble;
  const unsigned travel = static_cast<unsigned>(hands.pull) * (kTriggerPulled - kTriggerReleased) / 100;
  // Half a pull gives 60 + 365 = 425. The last term lowers the reading by 1 in every other 10 ms,
  // so a threshold of exactly 425 is met only part of the time.
  const unsigned trigger = kTriggerReleased + travel - static_cast<unsigned>((t / 10) % 2);
  const unsigned light = m_externalLight ? 0x8000u : 0u;
  // Raw words are five times the reading, and the added 2 disappears when dividing by 5: 480
  // becomes 2402 and reads as 480 again. Readings stay below 800, so the raw value never touches
  // the top bit used for light.
  PushWord(p, light | (selector * 5 + 2));
  PushWord(p, light | (trigger * 5 + 2));

  const unsigned point1 = Value14(e, 65, 66);
  const unsigned point2 = Word(e, 67);
  std::uint8_t bits = 0xFF;
  // If either point is zero, bits stays 0xFF and Fires holds back.
  if (point1 != 0 && point2 != 0) {
    const bool ak = (e.At(65) >> 6) == 0;
    // A reading equal to a point belongs to the zone above it. With points 300 and 600, a reading
    // of 480 lies in the middle zone: 0x04 when ak is set, otherwise 0x08.
    if (selector < point1) {
      bits = 0x10;
    } else if (selector < point2) {
      bits = ak ? 0x04 : 0x08;
    } else {
      bits = ak ? 0x08 : 0x04;
    }
  }
  const bool two_stage = (e.At(2) >> 6) == 1;
  // The mode also selects where the stage 1 threshold is stored: bytes 2 and 15 with two stages,
  // the word at 78 with one.
  const bool stage1 = trigger >= (two_stage ? Value14(e, 2, 15) : Word(e, 78));
  const bool stage2 = two_stage && trigger >= Word(e, 16);
  p.push_back(static_cast<std::uint8_t>(Fires(stage1, bits, t) ? 1 : 0));
  p.push_back(bits);
  // This slot holds the position bits in a kV2 payload; here it is zero and keeps the later bytes
  // at the same offsets.
  p.push_back(0);
  p.push_back(Stage(stage1));
  p.push_back(Stage(stage2));
  return p;
}

}  // namespace voltrane
