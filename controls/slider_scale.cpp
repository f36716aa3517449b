/*
 * Maps between values and pixels for linear and trigger sliders, and settles which thumb a press
 * takes and how far a drag may move it. The functions keep no state. TriggerThumbX and
 * TriggerScaleX bend the scale in opposite directions, so a thumb is drawn where the pointer put
 * it.
 */
#include "controls/slider_scale.h"

#include <climits>
#include <cmath>

namespace voltrane {

int SafeTrunc(double value) {
  // Tested first: NaN fails both comparisons below and would reach the cast, which is undefined
  // for it.
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(value);
}

int LinearThumbX(double value, double min, double max, int width, int thumbWidth) {
  const double range = max - min;
  if (range == 0.0 || !std::isfinite(range)) return 0;
  return SafeTrunc((value - min) / range * (width - thumbWidth));
}

float LinearValueAt(int x, int halfWidth, int span, float min, float max) {
  if (span <= 0) return min;
  return static_cast<float>(static_cast<float>(x - halfWidth) / static_cast<float>(span) * (max - min) + min);
}

int ChooseThumb(int x, int c1, int c2) {
  if (x <= c1) return x >= c2 ? 2 : 1;
  if (x > c2) return 2;
  const int d1 = x - c1;  // x > c1
  const int d2 = c2 - x;  // x <= c2
  return d1 < d2 ? 1 : 2;
}

float PairThumbValue(int thumb, float v, float min, float max, float other, float gap) {
  // The last bound applied wins: thumb 1 with min 0, other 3 and gap 5 ends at -2, thumb 2 with
  // max 100, other 98 and gap 5 at 100.
  if (v < min) v = min;
  if (thumb == 1) {
    if (v > max) v = max;
    if (v > other - gap) v = other - gap;
  } else {
    if (v < other + gap) v = other + gap;
    if (v > max) v = max;
  }
  return v;
}

int TriggerThumbX(float offset, int lo, int hi, int width, int thumbWidth) {
  double f = 0.0;
  const int range = hi - lo;
  if (range > 0) f = static_cast<double>(SafeTrunc(offset)) / range;
  if (!(f > 0.0)) f = 0.0;
  // The constants pin both ends: f = 0 gives 0.125 - 0.125 = 0, and f = 1 gives 1.125 - 0.125 = 1,
  // the full travel.
  return SafeTrunc((width - thumbWidth) * (std::pow(1.25 * f + 0.015625, 0.5) - 0.125));
}

int TriggerScaleX(int x, double centre, int halfWidth, int bestWidth) {
  const int length = bestWidth - halfWidth;
  if (x < 0 || length <= 0) return 0;
  double t = (x - centre) / length;
  if (!(t > 0.0)) return 0;
  return SafeTrunc(bestWidth * t * (0.8 * t + 0.2));
}

float TriggerValueAt(int scaledX, int span, float min, float max) {
  if (span <= 0) return min;
  return static_cast<float>(scaledX) / static_cast<float>(span) * max;
}

}  // namespace voltrane
