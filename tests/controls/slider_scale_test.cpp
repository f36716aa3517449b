// Slider geometry without a window: the linear and trigger curves against
// their known points, the thumb choice, and the guards that keep NaN and
// infinity out of pixel positions.
#include "controls/slider_scale.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace voltrane {
namespace {

TEST(SliderScale, LinearThumbSpansTheTrackAndAFlatRangeStaysLeft) {
  EXPECT_EQ(LinearThumbX(1.0, 1.0, 818.0, 329, 21), 0);
  EXPECT_EQ(LinearThumbX(818.0, 1.0, 818.0, 329, 21), 308);
  EXPECT_EQ(LinearThumbX(90.0, 1.0, 818.0, 329, 21), 33);  // 89 / 817 * 308 = 33.55
  EXPECT_EQ(LinearThumbX(5.0, 5.0, 5.0, 329, 21), 0);
  EXPECT_EQ(LinearThumbX(std::nan(""), 1.0, 818.0, 329, 21), 0);
}

TEST(SliderScale, LinearValueFollowsTheThumbCentre) {
  // Pointer at half width + span gives max; at the half width gives min.
  EXPECT_FLOAT_EQ(LinearValueAt(10 + 308, 10, 308, 1.0f, 818.0f), 818.0f);
  EXPECT_FLOAT_EQ(LinearValueAt(10, 10, 308, 1.0f, 818.0f), 1.0f);
  EXPECT_FLOAT_EQ(LinearValueAt(10 + 154, 10, 308, 0.0f, 100.0f), 50.0f);
  EXPECT_FLOAT_EQ(LinearValueAt(200, 10, 0, 3.0f, 9.0f), 3.0f) << "a thumb as wide as the control";
  EXPECT_FLOAT_EQ(LinearValueAt(200, 10, -5, 3.0f, 9.0f), 3.0f);
}

TEST(SliderScale, ThumbChoice) {
  struct Case {
    int x, c1, c2, thumb;
  } cases[] = {
      {5, 10, 50, 1},   // left of thumb 1
      {10, 10, 50, 1},  // on thumb 1's centre
      {30, 10, 50, 2},  // exactly midway
      {29, 10, 50, 1},  // nearer thumb 1
      {31, 10, 50, 2},  // nearer thumb 2
      {60, 10, 50, 2},  // right of thumb 2
      {10, 10, 10, 2},  // overlapping thumbs
      {8, 10, 5, 2},    // crossed thumbs, pointer at or right of thumb 2
      {4, 10, 5, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseThumb(c.x, c.c1, c.c2), c.thumb) << c.x << " " << c.c1 << " " << c.c2;
  }
}

TEST(SliderScale, TriggerThumbFollowsTheSquareRootCurve) {
  // Track length 1,000,000 px (width - thumb width) over a range of 1000 readings.
  const int width = 1000010, thumb = 10;
  struct Point {
    float offset;
    int position;
  } points[] = {{0, 0}, {100, 250000}, {250, 447822}, {500, 675391}, {750, 851281}, {1000, 1000000}};
  for (const Point& p : points) {
    EXPECT_NEAR(TriggerThumbX(p.offset, 100, 1100, width, thumb), p.position, 1) << p.offset;
  }
  // The value is truncated first: 40.0 and 40.9 sit at the same place.
  EXPECT_EQ(TriggerThumbX(40.0f, 100, 400, 329, 21), TriggerThumbX(40.9f, 100, 400, 329, 21));
}

TEST(SliderScale, TriggerThumbStaysLeftForEmptyReversedOrUndershotRanges) {
  EXPECT_EQ(TriggerThumbX(40.0f, 200, 200, 329, 21), 0) << "hi equal to lo";
  EXPECT_EQ(TriggerThumbX(40.0f, 400, 100, 329, 21), 0) << "hi below lo";
  EXPECT_EQ(TriggerThumbX(-50.0f, 100, 400, 329, 21), 0) << "value below the range";
  EXPECT_EQ(TriggerThumbX(std::nanf(""), 100, 400, 329, 21), 0);
  EXPECT_EQ(TriggerThumbX(0.0f, 0, 0, 329, 21), 0) << "before a range is set";
}

TEST(SliderScale, TriggerDragBendsByTheInverseCurve) {
  // centre and half width 0, best width 1000: x' = 1000 (0.8 t^2 + 0.2 t).
  struct Point {
    int x, scaled;
  } points[] = {{0, 0}, {250, 100}, {500, 300}, {750, 600}, {1000, 1000}};
  for (const Point& p : points) EXPECT_NEAR(TriggerScaleX(p.x, 0.0, 0, 1000), p.scaled, 1) << p.x;
  // Both curves are inverse: position p of value f bends back to f.
  for (double f : {0.1, 0.25, 0.5, 0.75}) {
    const double p = std::sqrt(1.25 * f + 0.015625) - 0.125;
    EXPECT_NEAR(0.8 * p * p + 0.2 * p, f, 1e-12);
  }
  EXPECT_EQ(TriggerScaleX(-30, 10.5, 10, 329), 0) << "left of the control";
  EXPECT_EQ(TriggerScaleX(5, 10.5, 10, 329), 0) << "left of the thumb's centre";
  EXPECT_EQ(TriggerScaleX(100, 10.5, 10, 10), 0) << "best width not above the half width";
}

TEST(SliderScale, TriggerValueScalesToTheMaximum) {
  EXPECT_FLOAT_EQ(TriggerValueAt(308, 308, 1.0f, 300.0f), 300.0f);
  EXPECT_FLOAT_EQ(TriggerValueAt(0, 308, 1.0f, 300.0f), 0.0f) << "the caller raises it to the minimum";
  EXPECT_FLOAT_EQ(TriggerValueAt(100, 0, 1.0f, 300.0f), 1.0f);
  EXPECT_FLOAT_EQ(TriggerValueAt(100, -12, 1.0f, 300.0f), 1.0f);
}

TEST(SliderScale, SafeTruncLimitsToInt) {
  EXPECT_EQ(SafeTrunc(40.9), 40);
  EXPECT_EQ(SafeTrunc(-40.9), -40);
  EXPECT_EQ(SafeTrunc(std::nan("")), 0);
  EXPECT_EQ(SafeTrunc(std::numeric_limits<double>::infinity()), INT_MAX);
  EXPECT_EQ(SafeTrunc(-std::numeric_limits<double>::infinity()), INT_MIN);
  EXPECT_EQ(SafeTrunc(1e30), INT_MAX);
}

}  // namespace
}  // namespace voltrane
