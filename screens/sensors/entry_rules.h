// The checks of the V3 sensors sub-page's five number entries and ten
// arrow buttons: what a typed number or an arrow step may store.
//
// Trigger sensitivities are shown as offsets above the low end `lo` of the
// trigger range and stored as absolute readings; selector points are shown
// and stored as they are. The partner of a pair (sensitivity 1 and 2,
// selector point 1 and 2) is always the value the slider holds, never the
// partner entry's text, so a number typed and not confirmed cannot let a
// crossed pair through. Pure functions; any thread.
#pragma once

#include <string>

namespace voltrane::sensors {

enum class EntryMember {
  TriggerEnter, TriggerLeft, TriggerRight,
  Trigger1Enter, Trigger1Left, Trigger1Right,
  Trigger2Enter, Trigger2Left, Trigger2Right,
  Point1Enter, Point1Left, Point1Right,
  Point2Enter, Point2Left, Point2Right,
};

// The setting (SettingIndex) a member stores.
int EntrySetting(EntryMember member);
bool IsSelectorMember(EntryMember member);

struct EntryInput {
  std::string text;   // the member's own entry
  int partner = 0;    // the pair's stored partner: an offset (trigger) or a point (selector)
  int lo = 0, hi = 0;               // trigger range (trigger members)
  double min = 0.0, max = 0.0;      // selector slider's bounds (selector members)
};

struct EntryOutcome {
  enum class Kind { Store, Refuse, Nothing };
  Kind kind = Kind::Nothing;
  const char* message = nullptr;  // Refuse
  int value = 0;                  // Store: the setting's new value
};

inline constexpr char kNotANumber[] = "Not a valid number.";
inline constexpr char kInvalidValue[] = "Invalid value.";
inline constexpr char kOutOfRange[] = "Out of range value.";

// One to three digits without a leading zero; "0" itself only when `zero`.
bool MatchesNumberPattern(const std::string& text, bool zero);

EntryOutcome CheckEntry(EntryMember member, const EntryInput& input);

}  // namespace voltrane::sensors
