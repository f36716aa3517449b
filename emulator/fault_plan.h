// Faults the emulator injects into single exchanges, and the schedule that
// decides which request frame each one hits.
//
// A fault is armed with a letter (or any letter) and a count N: it hits the
// Nth request frame with that letter that the emulator receives after the
// fault was armed, and the `times` - 1 matching frames after it. "Next
// exchange" is letter 0 with N = 1. Not thread-safe on its own: the
// DeviceEmulator calls it under its lock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace voltrane {

enum class FaultKind {
  kDropByte,      // one reply byte is not sent (default: the last payload byte)
  kCorruptByte,   // one reply byte is changed (XOR 0x55), the check byte is not fixed
  kBadCheckByte,  // the check byte is wrong
  kWrongLetter,   // another command letter, with a correct check byte
  kWrongSize,     // the length byte reads 3 (or `value`): a frame the host must drop
  kNoiseBefore,   // stray bytes before the reply
  kNoiseAfter,    // stray bytes after the reply
  kSplitChunks,   // the reply arrives in pieces of `chunk` bytes, `delay_ms` apart
  kLateReply,     // the reply comes `delay_ms` late (default 1000 ms: after any time-out)
  kMissingReply,  // the command is carried out but its reply never comes
  kUnplug,        // the adapter vanishes before the frame is handled; back after `delay_ms` (0: stays away)
  kPowerLoss,     // the unit loses power for a moment: it reboots and forgets unsaved state
};

struct FaultRule {
  FaultKind kind = FaultKind::kMissingReply;
  char letter = 0;                 // request letter to match; 0 matches every frame
  int nth = 1;                     // 1 = the first matching frame after arming
  int times = 1;                   // consecutive matching frames hit
  int offset = -1;                 // drop/corrupt: byte offset in the reply; -1 default
  int value = -1;                  // wrong size: length byte; wrong letter: the letter
  std::uint32_t delay_ms = 0;      // late reply, split gap, unplug duration
  int chunk = 0;                   // split: piece size in bytes (0: 1 byte)
  std::vector<std::uint8_t> noise; // noise faults: the bytes (empty: 00 55 ff)
};

// The fault kind's short name as used in scenario texts ("late", "drop", ...).
std::string FaultKindName(FaultKind kind);

// Parses "<kind>[@<letter>][#<n>][*<times>][:<number>]", e.g. "late@V#2",
// "drop", "split@r:3", "unplug:500". The number is the kind's parameter:
// delay_ms for late/split-gap/unplug, offset for drop/corrupt, value for
// wrong-size/wrong-letter, chunk size for split. Returns false with a
// message in `error` for anything else.
bool ParseFaultRule(const std::string& text, FaultRule& out, std::string& error);

class FaultPlan {
 public:
  void Arm(const FaultRule& fault);
  void Clear();
  bool Empty() const { return m_armed.empty(); }

  // Counts a received request frame and returns the faults that hit it,
  // in the order they were armed. Spent faults are dropped.
  std::vector<FaultRule> OnRequest(char letter);

 private:
  struct Armed {
    FaultRule fault;
    int seen = 0;  // matching frames counted since arming
    int hits = 0;  // frames hit so far
  };
  std::vector<Armed> m_armed;
};

}  // namespace voltrane
