/*
 * Turns fault texts into rules and decides, frame by frame, which rules strike. ParseFaultRule
 * builds one FaultRule from a text; FaultPlan holds each armed rule with its two counters, and
 * OnRequest advances them and returns the rules that hit. Only the choice is made here; carrying
 * out a fault is left to the caller.
 */
#include "emulator/fault_plan.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

namespace voltrane {
namespace {

struct FaultName {
  FaultKind kind;
  const char* name;
};

// Read in both directions, by FaultKindName and by ParseFaultRule. A new kind needs a row here and
// a larger array size; without the row its name is "?" and no text can select it.
constexpr std::array<FaultName, 12> kFaultNames{{
    {FaultKind::kDropByte, "drop"},
    {FaultKind::kCorruptByte, "corrupt"},
    {FaultKind::kBadCheckByte, "bad-check"},
    {FaultKind::kWrongLetter, "wrong-letter"},
    {FaultKind::kWrongSize, "wrong-size"},
    {FaultKind::kNoiseBefore, "noise-before"},
    {FaultKind::kNoiseAfter, "noise-after"},
    {FaultKind::kSplitChunks, "split"},
    {FaultKind::kLateReply, "late"},
    {FaultKind::kMissingReply, "missing"},
    {FaultKind::kUnplug, "unplug"},
    {FaultKind::kPowerLoss, "power-loss"},
}};

// The whole text must be a number, so "3x" fails at the end pointer. The upper limit keeps the
// value within an int and also catches overflow, where strtol returns the largest long. `out` is
// written only on success.
bool ParseCount(const std::string& text, long low, long& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (end == nullptr || *end != '\0' || v < low || v > 1000000) return false;
  out = v;
  return true;
}

}  // namespace

std::string FaultKindName(FaultKind kind) {
  for (const FaultName& n : kFaultNames) {
    if (n.kind == kind) return n.name;
  }
  return "?";
}

bool ParseFaultRule(const std::string& text, FaultRule& out, std::string& error) {
  // Split off the parts in the order kind, @letter, #n, *times, :number.
  std::size_t cut = text.find_first_of("@#*:");
  const std::string name = text.substr(0, cut);
  // Filled in locally and moved to `out` at the end, so a text that fails halfway leaves the
  // caller's rule untouched.
  FaultRule fault;
  bool known = false;
  for (const FaultName& n : kFaultNames) {
    if (name == n.name) {
      fault.kind = n.kind;
      known = true;
    }
  }
  if (!known) {
    error = "unknown fault kind \"" + name + "\"";
    return false;
  }
  // Each turn handles one tag and the text up to the next. "split@r:3" has tags at 5 and 7: the
  // name is "split", then "r" becomes the letter and "3" the chunk size. A repeated tag overrides
  // the earlier one.
  while (cut != std::string::npos) {
    const char tag = text[cut];
    const std::size_t next = text.find_first_of("@#*:", cut + 1);
    const std::string part = text.substr(cut + 1, next == std::string::npos ? std::string::npos : next - cut - 1);
    long number = 0;
    if (tag == '@') {
      if (part.size() != 1) {
        error = "fault letter must be one character: \"" + text + "\"";
        return false;
      }
      fault.letter = part[0];
    } else if (tag == '#' && ParseCount(part, 1, number)) {
      fault.nth = static_cast<int>(number);
    } else if (tag == '*' && ParseCount(part, 1, number)) {
      fault.times = static_cast<int>(number);
    } else if (tag == ':' && ParseCount(part, 0, number)) {
      // The number's meaning depends on the kind, which is known by now because the name was
      // parsed before the loop.
      switch (fault.kind) {
        case FaultKind::kDropByte:
        case FaultKind::kCorruptByte:
          fault.offset = static_cast<int>(number);
          break;
        case FaultKind::kWrongSize:
        case FaultKind::kWrongLetter:
          fault.value = static_cast<int>(number);
          break;
        case FaultKind::kSplitChunks:
          fault.chunk = static_cast<int>(number);
          break;
        default:
          fault.delay_ms = static_cast<std::uint32_t>(number);
          break;
      }
    } else {
      // A count that fails to parse also lands here, because ParseCount is part of the conditions
      // above.
      error = "bad fault parameter in \"" + text + "\"";
      return false;
    }
    cut = next;
  }
  out = std::move(fault);
  return true;
}

void FaultPlan::Arm(const FaultRule& fault) { m_armed.push_back(Armed{fault, 0, 0}); }

void FaultPlan::Clear() { m_armed.clear(); }

std::vector<FaultRule> FaultPlan::OnRequest(char letter) {
  std::vector<FaultRule> hit;
  for (Armed& a : m_armed) {
    // Frames with another letter do not advance the count.
    if (a.fault.letter != 0 && a.fault.letter != letter) continue;
    ++a.seen;
    // With nth 2 and times 2, the first matching frame passes, the second and third are hit, and
    // the rule is then spent. Several rules can hit the same frame.
    if (a.seen >= a.fault.nth && a.hits < a.fault.times) {
      ++a.hits;
      hit.push_back(a.fault);
    }
  }
  // Spent rules go in the same call as their last hit, so Empty is true straight after it. The
  // result holds copies, which this erase does not affect.
  m_armed.erase(std::remove_if(m_armed.begin(), m_armed.end(),
                              [](const Armed& a) { return a.hits >= a.fault.times; }),
               m_armed.end());
  return hit;
}

}  // namespace voltrane
