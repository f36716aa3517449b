// What the selector and trigger indicators, the lamp and the dial compute
// before anything is drawn: labels, scale and label positions, the trigger
// curve, the glow's opacity and the turned element.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include <wx/image.h>

#include "controls/pendulum.h"
#include "controls/selector_indicator.h"
#include "controls/selector_led.h"
#include "controls/trigger_indicator.h"

namespace {

// The first operand becomes a std::string so that + joins text; a failing case then prints the
// whole triple at once.
std::string Join(const SelectorLabels& l) { return std::string(l.left) + "|" + l.middle + "|" + l.right; }

// The fire value picks the set of labels and the selector value their order. Values outside the
// known ones must still give a full triple: fire 9 reads like 0, and selector 7 with fire 0 reads
// like 1.
TEST(SelectorLabels, FollowTheFireSelectorModeAndTheLeversOrder) {
  struct Case {
    int fire, selector;
    const char* labels;
  };
  const Case cases[] = {
      {0, 0, "SAFE|AUTO|SEMI"},  {0, 1, "SAFE|SEMI|AUTO"},      {0, 7, "SAFE|SEMI|AUTO"},
      {9, 0, "SAFE|AUTO|SEMI"},  {1, 0, "SAFE|SEMI|SEMI"},      {1, 9, "SAFE|SEMI|SEMI"},
      {2, 0, "SAFE|BURST|SEMI"}, {2, 1, "SAFE|SEMI|BURST"},     {2, 2, "SAFE|SEMI|BURST"},
      {2, 3, "SAFE|SEMI|AUTO"},  {3, 0, "SAFE|AUTO|BURST"},     {3, 1, "SAFE|BURST|AUTO"},
      {4, 0, "SAFE|BST/AUTO|SEMI"}, {4, 1, "SAFE|SEMI|BST/AUTO"}, {4, -1, "SAFE|SEMI|AUTO"},
      {5, 0, "SEMI|AUTO|BURST"}, {5, 1, "SEMI|BURST|AUTO"},     {5, 4, "SEMI|SEMI|AUTO"},
  };
  for (const Case& c : cases) {
    // Join returns a std::string, so this compares the text and not the addresses of the literals.
    EXPECT_EQ(Join(SelectorLabelsFor(c.fire, c.selector)), c.labels) << c.fire << "/" << c.selector;
  }
}

TEST(SelectorScale, MainScreenStripPutsSegmentsAndLabelsWhereTheyBelong) {
  const int widths[3] = {30, 30, 30};
  // Scale 1..818, switching points 90 and 200, on the 405 x 44 strip.
  const SelectorScaleLayout s = LayOutSelectorScale(1.0f, 818.0f, 90.0f, 200.0f, 52, 301, 44, widths);
  EXPECT_EQ(s.lineRow, 39);
  EXPECT_EQ(s.leftFrom, 52);
  // Each segment stops one column before the next threshold, so neighbours share no pixel.
  EXPECT_EQ(s.leftTo, 84);
  EXPECT_EQ(s.thresholdPixel1, 85);
  EXPECT_EQ(s.middleFrom, 85);
  EXPECT_EQ(s.middleTo, 125);
  EXPECT_EQ(s.thresholdPixel2, 126);
  ASSERT_TRUE(s.rightSegment);
  EXPECT_EQ(s.rightFrom, 126);
  EXPECT_EQ(s.rightTo, 353);
  // The left segment 52..84 has its middle at 68, and half of the 30-pixel label is 15, hence 53.
  EXPECT_EQ(s.labelX[0], 53);
  EXPECT_EQ(s.labelX[1], 91);
  EXPECT_EQ(s.labelX[2], 225);
  for (int y : s.labelY) EXPECT_EQ(y, 21);
}

TEST(SelectorScale, MiddleLabelRisesWhenItComesWithinThreePixelsOfANeighbour) {
  const int widths[3] = {20, 20, 20};
  // A 256-pixel scale over 0..256 keeps the offsets exact: at p2 = 44 the
  // middle label is exactly 3 pixels from the left one.
  const SelectorScaleLayout exact = LayOutSelectorScale(0.0f, 256.0f, 20.0f, 44.0f, 0, 256, 44, widths);
  // A gap of exactly 3 pixels still leaves the label on the common row; one unit less, at 43
  // below, lifts it. Only the middle label moves, the outer two stay on row 21.
  EXPECT_EQ(exact.labelY[1], 21);
  const SelectorScaleLayout close = LayOutSelectorScale(0.0f, 256.0f, 20.0f, 43.0f, 0, 256, 44, widths);
  EXPECT_EQ(close.labelY[1], 8);
  EXPECT_EQ(close.labelY[0], 21);
  EXPECT_EQ(close.labelY[2], 21);
}

// With the scale starting at column 0, point 254 lands on column 255, one before the end at 256,
// and leaves room for a segment. Point 255 lands on 256 itself, so there is none.
TEST(SelectorScale, RightSegmentOnlyWhileTheSecondPointLiesAPixelBeforeTheEnd) {
  const int widths[3] = {20, 20, 20};
  EXPECT_TRUE(LayOutSelectorScale(0.0f, 256.0f, 20.0f, 254.0f, 0, 256, 44, widths).rightSegment);
  const SelectorScaleLayout atEnd = LayOutSelectorScale(0.0f, 256.0f, 20.0f, 255.0f, 0, 256, 44, widths);
  EXPECT_FALSE(atEnd.rightSegment);
  EXPECT_EQ(atEnd.labelX[2], 256 - 10);  // the label is still drawn
}

// Converting a NaN, an infinity or a huge float to int is undefined in C++, so these offsets have
// to be dealt with before the conversion. Non-finite ones fall back to the scale's start, 52 + 1 =
// 53, and large finite ones are limited.
TEST(SelectorScale, DegenerateScalesGiveFiniteColumns) {
  const int widths[3] = {20, 20, 20};
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float min, max, t1, t2;
    int pixel1, pixel2;
  };
  const Case cases[] = {
      {100.0f, 100.0f, 90.0f, 200.0f, 53, 53},  // max equal to min: both at the scale's start
      {100.0f, 100.0f, 100.0f, 100.0f, 53, 53}, // 0 / 0
      {1.0f, 818.0f, nan, 200.0f, 53, 126},
      {1.0f, 818.0f, 90.0f, inf, 85, 53},
      {1.0f, 818.0f, -1e30f, 1e30f, 52 - 301 + 1, 52 + 602 + 1},  // one scale length either side
      {818.0f, 1.0f, 90.0f, 200.0f, 321, 280},  // reversed scale
  };
  for (const Case& c : cases) {
    // The reversed case runs through the same formula: (90 - 818) / (1 - 818) is 0.891, times 301
    // is 268, and 52 + 268 + 1 = 321.
    const SelectorScaleLayout s = LayOutSelectorScale(c.min, c.max, c.t1, c.t2, 52, 301, 44, widths);
    EXPECT_EQ(s.thresholdPixel1, c.pixel1) << c.min << " " << c.max << " " << c.t1;
    EXPECT_EQ(s.thresholdPixel2, c.pixel2) << c.min << " " << c.max << " " << c.t2;
  }
}

// Half of the range, 250 in 100..400, already reaches pixel 203 of 301, so light pulls get more of
// the scale. Values below the range and ranges without width must give 0, as they would otherwise
// lead to a negative root or a division by zero.
TEST(TriggerCurve, PointsFollowTheSquareRootCurveAndStayFinite) {
  struct Case {
    int value, low, high, pixel;
  };
  const Case cases[] = {
      {100, 100, 400, 0},   {130, 100, 400, 75},  // a tenth of the range takes a quarter of the scale
      {175, 100, 400, 134}, {250, 100, 400, 203}, {400, 100, 400, 301},
      {99, 100, 400, 0},    {50, 100, 400, 0},    // below the range
      {200, 100, 100, 0},   // no width
      {200, 400, 100, 0},   // high below low
      {0, 0, 65535, 0},     {65535, 0, 65535, 301},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TriggerPointPixel(c.value, c.low, c.high), c.pixel) << c.value << " in " << c.low << ".." << c.high;
  }
}

TEST(TriggerPoints, StoredTruncatedThroughSixtyFourBitsOrZero) {
  EXPECT_EQ(TriggerPointFromFloat(89.9f), 89);
  EXPECT_EQ(TriggerPointFromFloat(-3.7f), -3);
  EXPECT_EQ(TriggerPointFromFloat(5e9f), 705032704);  // the low 32 bits of 5000000000
  // NaN, infinity and 1e20 do not fit a signed 64-bit integer, so they become 0 instead of going
  // through the conversion.
  EXPECT_EQ(TriggerPointFromFloat(std::numeric_limits<float>::quiet_NaN()), 0);
  EXPECT_EQ(TriggerPointFromFloat(std::numeric_limits<float>::infinity()), 0);
  EXPECT_EQ(TriggerPointFromFloat(1e20f), 0);
}

TEST(TriggerLabels, StageLabelsAndTheRaisedSecondLabel) {
  EXPECT_STREQ(TriggerStageLabelsFor(3).first, "BURST");
  EXPECT_STREQ(TriggerStageLabelsFor(4).second, "BST/AUTO");
  // An unknown mode falls back to SEMI and AUTO.
  EXPECT_STREQ(TriggerStageLabelsFor(42).first, "SEMI");
  EXPECT_STREQ(TriggerStageLabelsFor(42).second, "AUTO");

  const int widths[3] = {30, 31, 20};  // halves 15, 15, 10
  const TriggerLabelLayout one = LayOutTriggerLabels(53, 41, 89, 89, 237, widths);
  // A label is centred on its marker column: scale start, plus offset, plus one, minus half its
  // width.
  EXPECT_EQ(one.fireX, 53 + 89 + 1 - 15);
  EXPECT_EQ(one.fireY, 18);
  const TriggerLabelLayout apart = LayOutTriggerLabels(53, 41, 0, 100, 134, widths);  // 134 - 100 = 4 + 2 * 15
  EXPECT_EQ(apart.firstX, 53 + 100 + 1 - 15);
  EXPECT_EQ(apart.secondX, 53 + 134 + 1 - 10);
  EXPECT_EQ(apart.secondY, 18);
  // At 133 the points are 33 apart, one short of the limit of 34, and only the second label rises.
  // The second label's own half of 10 does not enter the limit: 4 + 15 + 10 would be 29 and would
  // leave it down.
  const TriggerLabelLayout close = LayOutTriggerLabels(53, 41, 0, 100, 133, widths);
  EXPECT_EQ(close.secondY, 8);
  EXPECT_EQ(close.firstY, 18);
  // Adding the scale start to the largest int would overflow, so the column has to be limited
  // first.
  const TriggerLabelLayout far = LayOutTriggerLabels(53, 41, std::numeric_limits<int>::max(), 0, 0, widths);
  EXPECT_EQ(far.fireX, 32767);
}

wxImage AlphaStrip(std::initializer_list<unsigned char> alphas) {
  wxImage image(static_cast<int>(alphas.size()), 1);
  // SetAlpha needs the alpha channel to exist already.
  image.InitAlpha();
  int x = 0;
  for (unsigned char a : alphas) image.SetAlpha(x++, 0, a);
  return image;
}

// ScaleGlow does not limit the level itself: the product is truncated and cut to 8 bits, so -10
// turns 255 into -25 and then 231. Callers that want 0..100 must limit the level first.
TEST(Glow, OpacityScaledByTheLevelWithoutTouchingTheOriginal) {
  const wxImage glow = AlphaStrip({255, 0, 128, 10});
  struct Case {
    float level;
    unsigned char alphas[4];
  };
  const Case cases[] = {
      {100.0f, {255, 0, 128, 10}}, {0.0f, {0, 0, 0, 0}},   {50.0f, {127, 0, 64, 5}},
      {110.0f, {24, 0, 140, 11}},  // 280.5 keeps its low 8 bits
      {-10.0f, {231, 0, 244, 255}}, {std::numeric_limits<float>::quiet_NaN(), {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const wxImage scaled = ScaleGlow(glow, c.level);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(scaled.GetAlpha(x, 0), c.alphas[x]) << c.level << " at " << x;
  }
  // wxImage copies share their pixels, so scaling must work on data of its own or the source
  // picture would fade with each call.
  EXPECT_EQ(glow.GetAlpha(0, 0), 255);
  EXPECT_EQ(glow.GetAlpha(2, 0), 128);

  wxImage opaque(2, 2);
  opaque.SetRGB(0, 0, 1, 2, 3);
  const wxImage faded = ScaleGlow(opaque, 50.0f);
  ASSERT_TRUE(faded.HasAlpha()) << "a picture without alpha fades as an opaque one";
  EXPECT_EQ(faded.GetAlpha(0, 0), 127);
  EXPECT_EQ(faded.GetRed(0, 0), 1);
  EXPECT_FALSE(opaque.HasAlpha());
  // An invalid picture comes back invalid.
  EXPECT_FALSE(ScaleGlow(wxImage(), 50.0f).IsOk());
}

TEST(PendulumElement, TurnedAboutItsPivotAndHalved) {
  // Left half red, right half blue, fully opaque.
  wxImage element(120, 120);
  element.InitAlpha();
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 120; ++x) {
      element.SetRGB(x, y, x < 60 ? 255 : 0, 0, x < 60 ? 0 : 255);
      element.SetAlpha(x, y, 255);
    }

  // Starting from (-1, -1) shows that the function writes the origin even when it is zero.
  wxPoint origin(-1, -1);
  const wxImage flat = TurnAndHalveElement(element, 0.0f, &origin);
  ASSERT_TRUE(flat.IsOk());
  EXPECT_EQ(origin, wxPoint(0, 0));
  // Half of 120 is 60; one extra column is allowed for the rotation's rounding.
  EXPECT_GE(flat.GetWidth(), 60);
  EXPECT_LE(flat.GetWidth(), 61);
  EXPECT_EQ(flat.GetRed(5, 5), 255);
  EXPECT_EQ(flat.GetAlpha(5, 5), 255);
  EXPECT_EQ(flat.GetBlue(55, 55), 255);

  const wxImage turned = TurnAndHalveElement(element, 56.0f, &origin);
  ASSERT_TRUE(turned.IsOk());
  EXPECT_GT(origin.x, 0) << "the turned picture reaches left of the unturned one";
  EXPECT_EQ(turned.GetAlpha(0, 0), 0) << "an uncovered corner";
  // The pivot stays at the origin + (30, 30); a clockwise turn brings the red half above it.
  const wxPoint pivot = origin + wxPoint(30, 30);
  EXPECT_GT(turned.GetAlpha(pivot.x, pivot.y), 250);
  // Turned back by 56 degrees, the point 15 above the pivot comes from about 12 left and 8 above
  // it, in the red half. The point 15 below mirrors this into the blue half.
  EXPECT_GT(turned.GetRed(pivot.x, pivot.y - 15), 200);
  EXPECT_LT(turned.GetBlue(pivot.x, pivot.y - 15), 50);
  EXPECT_GT(turned.GetBlue(pivot.x, pivot.y + 15), 200);
  // The unturned (5, 114), near the bottom-left corner, turns to about
  // (-15, 45): left of the unturned picture, and still drawn.
  EXPECT_GT(turned.GetAlpha(origin.x - 8, origin.y + 22), 200);
  EXPECT_GT(turned.GetRed(origin.x - 8, origin.y + 22), 200);

  EXPECT_FALSE(TurnAndHalveElement(wxImage(), 10.0f, &origin).IsOk());
  // The origin is reset on failure too, so the value from the previous turn does not linger.
  EXPECT_EQ(origin, wxPoint(0, 0));
  wxImage noAlpha(120, 120);
  noAlpha.SetRGB(wxRect(0, 0, 120, 120), 255, 255, 255);
  // The origin argument may be left out.
  EXPECT_EQ(TurnAndHalveElement(noAlpha, 56.0f).GetAlpha(0, 0), 0) << "uncovered stays transparent";
}

}  // namespace
