// The checks of the sensitivity and selector-point entries and arrows:
// patterns, own-number ranges, the pair's order against the stored
// partner, and the values stored.
#include <gtest/gtest.h>

#include "screens/sensors/entry_rules.h"

using namespace voltrane::sensors;
using Kind = EntryOutcome::Kind;

namespace {

// With the default range of 100..400 a typed number is an offset above 100, so "57" stands for
// reading 157. The partner is an offset as well, not a reading.
EntryInput Trigger(const std::string& text, int partner = 0, int lo = 100, int hi = 400) {
  EntryInput in;
  in.text = text;
  in.partner = partner;
  in.lo = lo;
  in.hi = hi;
  return in;
}

// Selector numbers are the stored values themselves, with no offset added. Only min and max are
// set here, where Trigger sets lo and hi.
EntryInput Selector(const std::string& text, int partner, double min = 1, double max = 818) {
  EntryInput in;
  in.text = text;
  in.partner = partner;
  in.min = min;
  in.max = max;
  return in;
}

// One table row. The message counts only for Refuse and the value only for Store; rows of another
// kind carry nullptr or 0 there.
struct Case {
  const char* what;
  EntryMember member;
  EntryInput input;
  Kind kind;
  const char* message;  // Refuse
  int value;            // Store
};

// A wrong kind ends this row's check, since its message or value would then mean nothing. The
// calling loop still goes on to the next row, and what names the row in the failure text.
void Check(const Case& c) {
  const EntryOutcome outcome = CheckEntry(c.member, c.input);
  ASSERT_EQ(int(outcome.kind), int(c.kind)) << c.what;
  if (c.kind == Kind::Refuse) {
    EXPECT_STREQ(outcome.message, c.message) << c.what;
  }
  if (c.kind == Kind::Store) {
    EXPECT_EQ(outcome.value, c.value) << c.what;
  }
}

}  // namespace

TEST(EntryPatterns, AcceptOneToThreeDigitsWithoutLeadingZero) {
  // "007" fails for its leading zero and "1000" for its fourth digit. The second argument decides
  // about a lone "0": true lets it through, false refuses it.
  for (const char* bad : {"", " ", "-1", "+1", "1.5", "007", "1000", "12a"}) {
    EXPECT_FALSE(MatchesNumberPattern(bad, true)) << "'" << bad << "'";
    // The std::string on the right makes this a comparison of text, not of two pointers.
    EXPECT_EQ(CheckEntry(EntryMember::TriggerEnter, Trigger(bad)).message, std::string(kNotANumber)) << bad;
  }
  EXPECT_TRUE(MatchesNumberPattern("0", true));
  EXPECT_FALSE(MatchesNumberPattern("0", false));
  EXPECT_TRUE(MatchesNumberPattern("999", false));
}

TEST(TriggerEntries, StoreAbsoluteReadingsWithinTheRange) {
  // Enter adds the number to the minimum, so 300 gives 400, the top, and 301 would give 401. The
  // single-trigger arrows do nothing at an end of the range but refuse a "0" as not a number; the
  // sensitivity-1 arrow refuses the same "0" as an invalid value.
  const Case cases[] = {
      {"zero", EntryMember::TriggerEnter, Trigger("0"), Kind::Refuse, kInvalidValue, 0},
      {"top of range", EntryMember::TriggerEnter, Trigger("300"), Kind::Store, nullptr, 400},
      {"past the top", EntryMember::TriggerEnter, Trigger("301"), Kind::Refuse, kInvalidValue, 0},
      {"arrow over 0", EntryMember::TriggerLeft, Trigger("0"), Kind::Refuse, kNotANumber, 0},
      {"left at 1 does nothing", EntryMember::TriggerLeft, Trigger("1"), Kind::Nothing, nullptr, 0},
      {"right at top does nothing", EntryMember::TriggerRight, Trigger("300"), Kind::Nothing, nullptr, 0},
      {"left steps down", EntryMember::TriggerLeft, Trigger("57"), Kind::Store, nullptr, 156},
      {"right steps up", EntryMember::TriggerRight, Trigger("57"), Kind::Store, nullptr, 158},
      {"uncalibrated range", EntryMember::TriggerEnter, Trigger("5", 0, 400, 100), Kind::Refuse, kInvalidValue, 0},
      {"sensitivity-1 arrow over 0", EntryMember::Trigger1Left, Trigger("0", 50), Kind::Refuse, kInvalidValue, 0},
  };
  for (const Case& c : cases) Check(c);
}

TEST(TriggerEntries, PairOrderIsCheckedAgainstTheStoredPartner) {
  // Equal numbers are allowed. An arrow is judged by where it would land: 79 right becomes 80 and
  // passes, 80 right would be 81 and is refused. At the outer ends, 1 and 300, the pair's arrows
  // refuse where the single ones do nothing.
  const Case cases[] = {
      {"1 equal to 2", EntryMember::Trigger1Enter, Trigger("80", 80), Kind::Store, nullptr, 180},
      {"1 above 2", EntryMember::Trigger1Enter, Trigger("81", 80), Kind::Refuse, kOutOfRange, 0},
      {"2 equal to 1", EntryMember::Trigger2Enter, Trigger("80", 80), Kind::Store, nullptr, 180},
      {"2 below 1", EntryMember::Trigger2Enter, Trigger("79", 80), Kind::Refuse, kOutOfRange, 0},
      {"1 right up to 2", EntryMember::Trigger1Right, Trigger("79", 80), Kind::Store, nullptr, 180},
      {"1 right at 2", EntryMember::Trigger1Right, Trigger("80", 80), Kind::Refuse, kOutOfRange, 0},
      {"2 left down to 1", EntryMember::Trigger2Left, Trigger("81", 80), Kind::Store, nullptr, 180},
      {"2 left at 1", EntryMember::Trigger2Left, Trigger("80", 80), Kind::Refuse, kOutOfRange, 0},
      {"1 left at 1", EntryMember::Trigger1Left, Trigger("1", 80), Kind::Refuse, kOutOfRange, 0},
      {"2 right at top", EntryMember::Trigger2Right, Trigger("300", 80), Kind::Refuse, kOutOfRange, 0},
  };
  for (const Case& c : cases) Check(c);
}

TEST(SelectorEntries, KeepPointOneBelowPointTwo) {
  // Typing and stepping have different limits. Point 1 cannot be typed equal to point 2, yet its
  // right arrow may go from 199 to 200. Likewise 818 is refused when typed for point 2 but reached
  // by its arrow from 817.
  const Case cases[] = {
      {"1 equal to 2", EntryMember::Point1Enter, Selector("200", 200), Kind::Refuse, kInvalidValue, 0},
      {"1 at the minimum", EntryMember::Point1Enter, Selector("1", 200), Kind::Store, nullptr, 1},
      {"1 below the minimum", EntryMember::Point1Enter, Selector("0", 200), Kind::Refuse, kInvalidValue, 0},
      {"2 equal to 1", EntryMember::Point2Enter, Selector("90", 90), Kind::Store, nullptr, 90},
      {"2 at the maximum", EntryMember::Point2Enter, Selector("818", 90), Kind::Refuse, kInvalidValue, 0},
      {"2 right to the maximum", EntryMember::Point2Right, Selector("817", 90), Kind::Store, nullptr, 818},
      {"1 left at the minimum", EntryMember::Point1Left, Selector("1", 200), Kind::Refuse, kInvalidValue, 0},
      {"1 right to 2", EntryMember::Point1Right, Selector("199", 200), Kind::Store, nullptr, 200},
      {"1 right at 2", EntryMember::Point1Right, Selector("200", 200), Kind::Refuse, kInvalidValue, 0},
      {"2 left at 1", EntryMember::Point2Left, Selector("90", 90), Kind::Refuse, kInvalidValue, 0},
  };
  for (const Case& c : cases) Check(c);
}
