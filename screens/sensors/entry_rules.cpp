/*
 * Decides what a typed number or an arrow press may store. CheckEntry sends the member to the
 * trigger or the selector check; both first test the text against the digit pattern, then the
 * range, then the partner value, and answer with a store, a refusal or nothing. No state is kept,
 * so the caller has to supply the current range and partner each time.
 */
#include "screens/sensors/entry_rules.h"

#include "core/text_helpers.h"
#include "worker/settings_values.h"

namespace voltrane::sensors {
namespace {

// The least difference by which sensitivity 2 must exceed sensitivity 1.
constexpr int kTriggerSensitivityGap = 0;

EntryOutcome Store(int value) { return {EntryOutcome::Kind::Store, nullptr, value}; }
EntryOutcome Refuse(const char* message) { return {EntryOutcome::Kind::Refuse, message, 0}; }
EntryOutcome Nothing() { return {}; }

EntryOutcome CheckTrigger(EntryMember member, const EntryInput& in) {
  // The single sensitivity's arrows are the only members that refuse the text "0" as not a number;
  // the others let it through to the range check, which refuses it as an invalid value.
  const bool zeroPattern = member != EntryMember::TriggerLeft && member != EntryMember::TriggerRight;
  if (!MatchesNumberPattern(in.text, zeroPattern)) return Refuse(kNotANumber);
  const int t = StringToInt(in.text);
  const int span = in.hi - in.lo;
  if (t < 1 || t > span) return Refuse(kInvalidValue);
  const int gap = kTriggerSensitivityGap;
  const int other = in.partner;
  switch (member) {
    // The offset becomes an absolute reading: with lo 300 and hi 400, a typed 40 stores 340, the
    // left arrow 339 and the right arrow 341.
    case EntryMember::TriggerEnter: return Store(in.lo + t);
    case EntryMember::TriggerLeft: return t > 1 ? Store(in.lo + t - 1) : Nothing();
    case EntryMember::TriggerRight: return in.lo + t < in.hi ? Store(in.lo + t + 1) : Nothing();
    case EntryMember::Trigger1Enter: return t + gap <= other ? Store(in.lo + t) : Refuse(kOutOfRange);
    case EntryMember::Trigger1Left: return t > 1 && t + gap <= other ? Store(in.lo + t - 1) : Refuse(kOutOfRange);
    case EntryMember::Trigger1Right:
      // The strict comparison leaves room for the added one: with partner 40, offset 39 steps to
      // 40, while 40 is refused.
      return in.lo + t < in.hi && t + gap < other ? Store(in.lo + t + 1) : Refuse(kOutOfRange);
    case EntryMember::Trigger2Enter: return t >= other + gap ? Store(in.lo + t) : Refuse(kOutOfRange);
    case EntryMember::Trigger2Left: return t > 1 && t > other + gap ? Store(in.lo + t - 1) : Refuse(kOutOfRange);
    case EntryMember::Trigger2Right:
      return in.lo + t < in.hi && t >= other + gap ? Store(in.lo + t + 1) : Refuse(kOutOfRange);
    default: return Nothing();
  }
}

EntryOutcome CheckSelector(EntryMember member, const EntryInput& in) {
  if (!MatchesNumberPattern(in.text, true)) return Refuse(kNotANumber);
  const int p = StringToInt(in.text);
  const int other = in.partner;
  switch (member) {
    case EntryMember::Point1Enter:
      if (double(p) < in.min) return Refuse(kInvalidValue);
      return p < other ? Store(p) : Refuse(kInvalidValue);
    case EntryMember::Point1Left:
      // At the lower bound there is no room to step down: with min 0, a 1 stores 0 and a 0 is
      // refused.
      if (double(p) <= in.min) return Refuse(kInvalidValue);
      return p <= other ? Store(p - 1) : Refuse(kInvalidValue);
    case EntryMember::Point1Right: return p < other ? Store(p + 1) : Refuse(kInvalidValue);
    case EntryMember::Point2Enter:
      if (double(p) >= in.max) return Refuse(kInvalidValue);
      return p >= other ? Store(p) : Refuse(kInvalidValue);
    // Keeps the stepped value from passing below point 1: with point 1 at 200, 201 stores 200 and
    // 200 is refused.
    case EntryMember::Point2Left: return p > other ? Store(p - 1) : Refuse(kInvalidValue);
    case EntryMember::Point2Right:
      if (double(p) >= in.max) return Refuse(kInvalidValue);
      return p >= other ? Store(p + 1) : Refuse(kInvalidValue);
    default: return Nothing();
  }
}

}  // namespace

int EntrySetting(EntryMember member) {
  switch (member) {
    case EntryMember::TriggerEnter:
    case EntryMember::TriggerLeft:
    case EntryMember::TriggerRight: return D_Setting_V3TriggerSensitivity;
    case EntryMember::Trigger1Enter:
    case EntryMember::Trigger1Left:
    case EntryMember::Trigger1Right: return D_Setting_V3TriggerSensitivity1;
    case EntryMember::Trigger2Enter:
    case EntryMember::Trigger2Left:
    case EntryMember::Trigger2Right: return D_Setting_V3TriggerSensitivity2;
    case EntryMember::Point1Enter:
    case EntryMember::Point1Left:
    case EntryMember::Point1Right: return D_Setting_SelectorCalibration1;
    default: return D_Setting_SelectorCalibration2;
  }
}

// Holds only while both selector calibration indices rank above the three V3 trigger ones.
bool IsSelectorMember(EntryMember member) { return EntrySetting(member) >= D_Setting_SelectorCalibration1; }

// "0" passes only with `zero`, "05" and "1023" never do, so the conversion that follows sees at
// most 999.
bool MatchesNumberPattern(const std::string& text, bool zero) {
  if (text.empty() || text.size() > 3) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  if (text[0] == '0') return zero && text.size() == 1;
  return true;
}

EntryOutcome CheckEntry(EntryMember member, const EntryInput& input) {
  return IsSelectorMember(member) ? CheckSelector(member, input) : CheckTrigger(member, input);
}

}  // namespace voltrane::sensors
