// The sensors page's rules without windows: trigger and selector levels,
// readout texts, trigger LED codes and their clicks, selector positions,
// the trigger range check and the V2 sensitivity rows.
#include <gtest/gtest.h>

#include <cmath>

#include "screens/sensors/sensor_rules.h"

using namespace voltrane::sensors;

TEST(TriggerLevel, FollowsTheCurveAndStaysWithinTheBar) {
  struct Case {
    std::uint16_t reading, min, max;
    double percent;
  };
  const Case cases[] = {
      {100, 100, 400, 0.0},                                  // the curve starts at 0
      {400, 100, 400, 100.0},                                // and ends at 100 exactly
      {250, 100, 400, (std::sqrt(0.640625) - 0.125) * 100},  // halfway
      {401, 100, 400, 100.0},                                // beyond the range: full
      {99, 100, 400, 0.0},                                   // just below the minimum
      {0, 100, 400, 0.0},   // far below: no wrap-around to a full bar, no NaN
      {50, 300, 300, 0.0},  // a range without width
      {50, 400, 100, 0.0},  // a reversed range
  };
  for (const Case& c : cases) {
    const double level = TriggerLevelPercent(c.reading, c.min, c.max);
    EXPECT_FALSE(std::isnan(level)) << c.reading;
    EXPECT_NEAR(level, c.percent, 1e-9) << c.reading << " in " << c.min << ".." << c.max;
  }
}

TEST(SelectorLevel, UsesTheReadingRangeOrTheFixedScale) {
  EXPECT_NEAR(SelectorLevelPercent(900, 0, 700), 900.0 / 818.0 * 100.0, 1e-9);  // not limited here
  EXPECT_DOUBLE_EQ(SelectorLevelPercent(700, 200, 600), 100.0);
  EXPECT_DOUBLE_EQ(SelectorLevelPercent(150, 200, 600), 0.0);
  EXPECT_DOUBLE_EQ(SelectorLevelPercent(400, 200, 600), 50.0);
  EXPECT_DOUBLE_EQ(SelectorLevelPercent(400, 300, 300), 100.0);
}

TEST(TriggerReadout, ShowsOffsetsRightAlignedAndErrorsBeyondRange) {
  EXPECT_EQ(TriggerShownValue(-1), 0);
  EXPECT_EQ(TriggerShownValue(-4), -3);
  EXPECT_EQ(TriggerShownValue(301), 301);
  struct Case {
    int value;
    std::string text;
  };
  const Case cases[] = {
      {0, std::string(25, ' ') + "0"},     {57, std::string(23, ' ') + "57"},
      {301, std::string(21, ' ') + "301"}, {1010, "1010"},
      {1024, std::string(17, ' ') + "ERROR"}, {-3, std::string(24, ' ') + "-3"},
      {-42, std::string(22, ' ') + "-42"}, {-100, std::string(20, ' ') + "-100"},
      {-1023, "-1023"},                    {-1024, std::string(17, ' ') + "ERROR"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadoutText(c.value), c.text) << c.value;
}

TEST(TriggerLeds, CodeAndClickFollowThePositions) {
  EXPECT_EQ(TriggerLedCode(0x03), 1);  // the fifth position wins
  EXPECT_EQ(TriggerLedCode(0x21), 0);  // sensor error
  EXPECT_EQ(TriggerLedCode(0x00), 0);
  EXPECT_EQ(TriggerLedCode(0x10), 16);
  // One position's move plays the same file both ways.
  const struct {
    std::uint8_t a, b;
    const char* file;
  } moves[] = {{0, 16, "click_100ms_A.wav"}, {16, 8, "click_100ms_B.wav"}, {8, 4, "click_100ms_C.wav"},
               {4, 2, "click_100ms_D.wav"},  {2, 1, "click_100ms_E.wav"}};
  for (const auto& m : moves) {
    EXPECT_STREQ(TriggerClickFile(m.a, m.b), m.file) << int(m.a) << "<-" << int(m.b);
    EXPECT_STREQ(TriggerClickFile(m.b, m.a), m.file) << int(m.b) << "<-" << int(m.a);
  }
}

TEST(SelectorPosition, FollowsTheSelectorMode) {
  EXPECT_EQ(V3SelectorPosition(0, 0x08), 2);
  EXPECT_EQ(V3SelectorPosition(1, 0x08), 1);
  EXPECT_EQ(V3SelectorPosition(0, 0x04), 1);
  EXPECT_EQ(V3SelectorPosition(1, 0x10 | 0x01), 0);  // bits outside 0x1c do not count
  EXPECT_EQ(V3SelectorPosition(0, 255), -1);
  EXPECT_EQ(V3SelectorPosition(1, 0x18), -1);
  EXPECT_FALSE(V3SelectorPosition(2, 0x08).has_value());
  EXPECT_FALSE(V3SelectorPosition(3, 0x08).has_value());
}

TEST(TriggerRange, NeedsThreeReadingsOfSpan) {
  EXPECT_FALSE(TriggerRangeUsable(100, 102));
  EXPECT_TRUE(TriggerRangeUsable(100, 103));
  EXPECT_FALSE(TriggerRangeUsable(500, 400));
  EXPECT_FALSE(TriggerRangeUsable(0, 400));
  EXPECT_FALSE(TriggerRangeUsable(100, 0));
}

TEST(V2SensorRows, TwoStageChoosesTheSensitivityRows) {
  const V2SensorRules oneStage = ComputeV2SensorRules(0, 1, 0, true, 0, 4);
  EXPECT_EQ(oneStage.masks.sensitivity, 0x1F);
  EXPECT_EQ(oneStage.masks.sensitivity1, 0);
  EXPECT_EQ(oneStage.masks.sensitivity2, 0);
  EXPECT_EQ(oneStage.masks.augMode, 0x03);
  const V2SensorRules twoStage = ComputeV2SensorRules(1, 1, 0, true, 0, 4);
  EXPECT_EQ(twoStage.masks.sensitivity, 0);
  EXPECT_EQ(twoStage.masks.sensitivity1, 0x1E);
  EXPECT_EQ(twoStage.masks.sensitivity2, 0x0F);
  EXPECT_EQ(ComputeV2SensorRules(0, 0, 0, true, 0, 4).masks.augMode, 0);  // cycle detection off
}

TEST(V2SensorRows, SensitivityTwoStaysAboveSensitivityOne) {
  // Two-stage, sensitivity 1 at 2 and 2 at 2: 2 becomes 3, values 1 and 2 unavailable.
  const V2SensorRules twoStage = ComputeV2SensorRules(1, 1, 0, true, 2, 2);
  EXPECT_EQ(twoStage.sensitivity2, 3);
  EXPECT_FALSE(Sensitivity2OptionAvailable(twoStage.masks.sensitivity2, 0));
  EXPECT_FALSE(Sensitivity2OptionAvailable(twoStage.masks.sensitivity2, 1));
  EXPECT_TRUE(Sensitivity2OptionAvailable(twoStage.masks.sensitivity2, 2));
  // One-stage: the row is off, so the correction finds nothing available.
  EXPECT_EQ(ComputeV2SensorRules(0, 1, 0, true, 2, 2).sensitivity2, 4);
  // Nothing to correct, or no option chosen on sensitivity 2.
  EXPECT_EQ(ComputeV2SensorRules(1, 1, 0, true, 0, 1).sensitivity2, 1);
  EXPECT_EQ(ComputeV2SensorRules(1, 1, 0, true, 0, -1).sensitivity2, -1);
  // Sensitivity 1 at its top moves both.
  const V2SensorRules top = ComputeV2SensorRules(1, 1, 0, true, 4, 4);
  EXPECT_EQ(top.sensitivity1, 3);
  EXPECT_EQ(top.sensitivity2, 4);
}

TEST(V2SensorRows, SensorStatusNarrowsTheRows) {
  const V2SensorRules s08 = ComputeV2SensorRules(0, 1, 0x08, true, 0, 4);
  EXPECT_FALSE(SensitivityOptionAvailable(s08.masks.sensitivity, 0));
  EXPECT_FALSE(SensitivityOptionAvailable(s08.masks.sensitivity, 1));
  EXPECT_TRUE(SensitivityOptionAvailable(s08.masks.sensitivity, 2));
  EXPECT_EQ(s08.masks.augMode, 0x03);
  EXPECT_EQ(ComputeV2SensorRules(0, 1, 0x04, true, 0, 4).masks.augMode, 0);
  EXPECT_EQ(ComputeV2SensorRules(0, 1, 0x01, true, 0, 4).masks.sensitivity, 0);
  // V3 units take no V2 narrowing.
  EXPECT_EQ(ComputeV2SensorRules(0, 1, 0x01, false, 0, 4).masks.sensitivity, 0x1F);
}
