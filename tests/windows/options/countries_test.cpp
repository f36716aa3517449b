// The country list, its detection from the locale's territory and the
// account window's carousel, without windows.
#include "windows/options/countries.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "windows/options/country_carousel.h"

namespace voltrane {
namespace {

// Checks two numberings of the countries: the list index that gets stored and the carousel
// position that gets shown. The first tests hold names, two-letter codes and stored texts against
// list indices, with NoCountryIndex for what matches no entry, and one maps indices to positions.
// The carousel tests build a CountryCarousel from a territory and a stored text, which together
// decide where it starts, then drive it with Load and Step.
TEST(Countries, ListKeepsTheStoredOrder) {
  const auto& names = CountryNames();
  // Stored indices depend on these positions.
  const std::pair<int, const char*> anchors[] = {
      {0, "Afghanistan"}, {12, "Bahrain"},  {74, "Hungary"},   {139, "Poland"},    {186, "United Kingdom"},
      {187, "USA"},       {188, "Uruguay"}, {196, "Zimbabwe"}, {197, "Hong Kong"}, {198, "Other"},
  };
  for (const auto& [index, name] : anchors) EXPECT_EQ(names[index], name) << index;
  // A set drops duplicates, so the sizes agree only when every name in the list is different.
  EXPECT_EQ(std::set<std::string_view>(names.begin(), names.end()).size(), names.size());
}

TEST(Countries, TerritoryDetectsItsEntry) {
  // Letter case does not matter here: "pl" finds 139 like "PL". "HK" gives 197 because Hong Kong
  // stands after Zimbabwe, not among the H names.
  const std::pair<const char*, int> cases[] = {
      {"PL", 139},
      {"pl", 139},
      {"BR", 23},
      {"HK", 197},
      {"YE", 194},
      {"ZM", 195},
      {"ZW", 196},
      {"GB", 186},
      {"US", 187},
      {"DE", 64},
      {"BH", 12},
      {"CI", 40},
      // Not a country of the list, not two letters, nothing at all.
      {"AQ", NoCountryIndex},
      {"POL", NoCountryIndex},
      {"", NoCountryIndex},
      {"1", NoCountryIndex},
  };
  for (const auto& [territory, index] : cases) EXPECT_EQ(CountryIndexOfTerritory(territory), index) << territory;
}

TEST(Countries, EveryIsoCodeDetectsOneEntryAndOtherIsNeverDetected) {
  std::set<std::string_view> seen;
  for (int i = 0; i < OtherCountryIndex; ++i) {
    const std::string_view code = CountryIsoCodes()[i];
    ASSERT_EQ(code.size(), 2u) << CountryNames()[i];
    // The second member is false for a code seen before. Two entries with one code could not both
    // be found by it.
    EXPECT_TRUE(seen.insert(code).second) << code;
    EXPECT_EQ(CountryIndexOfTerritory(code), i) << code;
  }
  // Other carries no code, so no two-letter territory can lead to it.
  EXPECT_TRUE(CountryIsoCodes()[OtherCountryIndex].empty());
}

// Unlike the territory lookup, this one minds letter case. "Other" is in the list at 198 and is
// refused all the same, so the result does not tell it from an unknown name.
TEST(Countries, NameLookupIsExactAndNeverGivesOther) {
  EXPECT_EQ(CountryIndexOf("Hong Kong"), 197);
  EXPECT_EQ(CountryIndexOf("Hungary"), 74);
  EXPECT_EQ(CountryIndexOf("hong kong"), NoCountryIndex);
  EXPECT_EQ(CountryIndexOf("Other"), NoCountryIndex);
  EXPECT_EQ(CountryIndexOf(""), NoCountryIndex);
}

TEST(Countries, StoredTextIsCheckedBeforeItIndexesTheList) {
  // 198 is the last index accepted and 199 the first refused. Text without a number reads as 0, a
  // valid index, so "abc" does not end as NoCountryIndex.
  const std::pair<const char*, int> cases[] = {
      {"139", 139},
      {"0", 0},
      {"198", 198},
      {"250", NoCountryIndex},
      {"199", NoCountryIndex},
      {"-1", NoCountryIndex},
      {"99999", NoCountryIndex},
      {"abc", 0},
  };
  for (const auto& [text, index] : cases) EXPECT_EQ(StoredCountryIndex(text), index) << text;
  EXPECT_EQ(CountryNameOfStored("139"), "Poland");
  EXPECT_EQ(CountryNameOfStored("250"), "Other");
  EXPECT_EQ(CountryNameOfStored("4000"), "Other");
}

TEST(Countries, CarouselPositionOfAnIndex) {
  // Position 0 stands for no valid index (250, 400, -3), position 1 for a valid one without a
  // fixed place (73, 198), and 2 to 30 are fixed. The fixed places do not follow the index: 124 is
  // at 18, before 123 at 19.
  const std::pair<int, int> cases[] = {
      {250, 0}, {9, 2}, {74, 13}, {197, 12}, {124, 18}, {123, 19}, {187, 30}, {73, 1}, {198, 1}, {400, 0}, {-3, 0},
  };
  for (const auto& [index, position] : cases) EXPECT_EQ(CountryIndexToCarousel(index), position) << index;
}

struct CarouselCase {
  const char* territory;
  const char* stored;
  int position;
  const char* shown;
  const char* atOne;
};

TEST(CountryCarousel, DetectionAndPreselection) {
  // A stored country with a fixed place wins: "PL" with "30" starts at 4 on Canada, and Poland
  // waits at position 1. One without a fixed place takes position 1 from the detected country:
  // "DE" with "73" shows Honduras there.
  const CarouselCase cases[] = {
      {"", "250", 0, "Other", ""},
      {"PL", "250", 1, "Poland", "Poland"},
      {"BR", "250", 1, "Brazil", "Brazil"},
      {"AQ", "250", 0, "Other", ""},
      {"", "74", 13, "Hungary", ""},
      {"", "73", 1, "Honduras", "Honduras"},
      {"", "198", 1, "Other", "Other"},
      {"PL", "30", 4, "Canada", "Poland"},
      {"DE", "73", 1, "Honduras", "Honduras"},
      // Hand-edited values outside the list count as none.
      {"PL", "999", 1, "Poland", "Poland"},
      {"", "-5", 0, "Other", ""},
  };
  for (const CarouselCase& c : cases) {
    const CountryCarousel carousel(c.territory, c.stored);
    EXPECT_EQ(carousel.Position(), c.position) << c.territory << " " << c.stored;
    EXPECT_EQ(carousel.CurrentName(), c.shown) << c.territory << " " << c.stored;
    EXPECT_EQ(carousel.DetectedName(), c.atOne) << c.territory << " " << c.stored;
  }
}

TEST(CountryCarousel, SavingAndLoadingAgain) {
  CountryCarousel poland("PL", "250");
  EXPECT_EQ(poland.StoredValue(), "139");
  // Poland was shown at position 1 as the detected country. Loading its index moves to its fixed
  // place, 21.
  poland.Load("139");
  EXPECT_EQ(poland.Position(), 21);

  CountryCarousel brazil("BR", "250");
  EXPECT_EQ(brazil.StoredValue(), "23");
  brazil.Step(CountryCarousel::kNext);
  // Brazil has no fixed place, so loading it leads back to position 1, where it was detected.
  brazil.Load("23");
  EXPECT_EQ(brazil.Position(), 1);
  EXPECT_EQ(brazil.CurrentName(), "Brazil");

  CountryCarousel other("", "198");
  // A stored 198 is shown as Other but is not kept: it saves as "250", the same as no choice.
  EXPECT_EQ(other.StoredValue(), "250");
  CountryCarousel none("", "250");
  EXPECT_EQ(none.StoredValue(), "250");
  none.Load("74");
  EXPECT_EQ(none.StoredValue(), "74");
  // Nothing at position 1 to show a country outside the fixed list with.
  none.Load("73");
  // The constructor puts 73 at position 1, but Load does not fill that place, so the carousel
  // falls back to 0.
  EXPECT_EQ(none.Position(), 0);
}

TEST(CountryCarousel, SteppingWrapsAndSkipsAnEmptyPlace) {
  struct Step {
    const char* territory;
    const char* stored;
    int flags;
    int from;
    int to;
  };
  // Positions run from 0 to 30 and wrap at 30. Position 1 is passed over while it is empty, so
  // next leads from 0 to 2; with "PL" it is a stop like the others. Both flags together cancel
  // out.
  const Step steps[] = {
      {"", "187", CountryCarousel::kNext, 30, 0},
      {"", "250", CountryCarousel::kNext, 0, 2},
      {"", "9", CountryCarousel::kPrevious, 2, 0},
      {"", "250", CountryCarousel::kPrevious, 0, 30},
      {"PL", "250", CountryCarousel::kPrevious, 1, 0},
      {"PL", "250", CountryCarousel::kNext, 1, 2},
      {"PL", "9", CountryCarousel::kPrevious, 2, 1},
      {"PL", "250", CountryCarousel::kNext | CountryCarousel::kPrevious, 1, 1},
  };
  for (const Step& s : steps) {
    CountryCarousel carousel(s.territory, s.stored);
    ASSERT_EQ(carousel.Position(), s.from) << s.stored;
    carousel.Step(s.flags);
    EXPECT_EQ(carousel.Position(), s.to) << s.territory << " " << s.stored << " flags " << s.flags;
  }
}

TEST(CountryCarousel, FullRoundVisitsEveryFixedCountryOnce) {
  CountryCarousel carousel("", "250");
  std::set<std::string> names;
  // Without a detected country position 1 is skipped, so a round takes one step less than there
  // are places: 30 steps over 0 and 2 to 30.
  for (int i = 0; i < CountryCarouselSize - 1; ++i) {
    names.insert(carousel.CurrentName());
    carousel.Step(CountryCarousel::kNext);
  }
  EXPECT_EQ(carousel.Position(), 0);
  EXPECT_EQ(names.size(), 30u);
  EXPECT_FALSE(names.count(""));
}

}  // namespace
}  // namespace voltrane
