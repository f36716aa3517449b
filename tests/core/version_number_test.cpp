// Version numbers in hundredths and as the status page writes them.
#include "core/version_number.h"

#include <gtest/gtest.h>

#include <limits>

namespace voltrane {
namespace {

// Feeds doubles to VersionHundredths and VersionNumberText and checks that rounding noise vanishes
// (0.1 + 0.2 gives 30 and "0.3") and that the text keeps one decimal at least.
TEST(VersionNumber, HundredthsAreExactAndTextsKeepTheSecondDigit) {
  const struct {
    double version;
    std::int64_t hundredths;
    const char* text;
  } rows[] = {
      {1.6, 160, "1.6"},   {1.65, 165, "1.65"}, {1.75, 175, "1.75"}, {1.8, 180, "1.8"},
      {2.05, 205, "2.05"}, {2.1, 210, "2.1"},   {2.15, 215, "2.15"}, {2.2, 220, "2.2"},
      {0.1 + 0.2, 30, "0.3"}, {0.0, 0, "0.0"},  {240.0, 24000, "240.0"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(VersionHundredths(row.version), row.hundredths) << row.version;
    EXPECT_EQ(VersionNumberText(row.version), row.text) << row.version;
  }
  EXPECT_LT(VersionHundredths(2.05), VersionHundredths(2.1));
  EXPECT_NE(VersionHundredths(2.15), VersionHundredths(2.2));
  // A value with no usable integer form yields a fallback: -100 when the caller names none,
  // otherwise the second argument, here 0.
  EXPECT_EQ(VersionHundredths(std::numeric_limits<double>::quiet_NaN()), -100);
  EXPECT_EQ(VersionHundredths(std::numeric_limits<double>::infinity(), 0), 0);
  EXPECT_EQ(VersionHundredths(1e300), -100);
}

}  // namespace
}  // namespace voltrane
