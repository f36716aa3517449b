// The geometry of the skinned sliders as plain functions, so that it can be
// checked without a window: where a thumb is drawn for a value, which value
// a pointer position stands for, and which of two thumbs a press takes.
// All pixel values are client coordinates of the slider.
//
// Every division and square root here is guarded: an empty or reversed range,
// a value below the range, or a thumb as wide as the track gives the left end
// (or the lower bound), never NaN or infinity, and every result that becomes
// an integer goes through SafeTrunc.
#pragma once

namespace voltrane {

// Truncation toward zero, limited to the int range; NaN gives 0.
int SafeTrunc(double value);

// Left edge of a thumb on a linear scale [min, max]:
// trunc((value - min) / (max - min) * (width - thumbWidth)); 0 when max equals min.
int LinearThumbX(double value, double min, double max, int width, int thumbWidth);

// Value of a pointer on a linear scale: (x - halfWidth) / span * (max - min) + min,
// span being the track's usable length (width - thumb width, or the full width
// without pictures); min when the span is not positive. Not clamped.
float LinearValueAt(int x, int halfWidth, int span, float min, float max);

// The thumb (1 or 2) that a press at x takes, c1 and c2 being the thumb centres:
// left of or at thumb 1's centre it is thumb 1 unless thumb 2's centre is there
// too; right of it the nearer one, thumb 2 on a tie or right of its centre.
int ChooseThumb(int x, int c1, int c2);

// Where a drag puts thumb 1 or 2 of a pair: v inside [min, max] and `gap`
// away from the other thumb's value. For thumb 1 the bound below the other
// thumb wins over min; for thumb 2, max wins over the bound above the other.
float PairThumbValue(int thumb, float v, float min, float max, float other, float gap);

// Left edge of a trigger thumb: f = trunc(offset) / (hi - lo),
// x = trunc((width - thumbWidth) * (sqrt(1.25 f + 0.015625) - 0.125)).
// f counts as 0 when hi is not above lo or the offset is below 0.
int TriggerThumbX(float offset, int lo, int hi, int width, int thumbWidth);

// The inverse bend of a pointer on a trigger slider:
// t = (x - centre) / (bestWidth - halfWidth), x' = trunc(bestWidth * t * (0.8 t + 0.2)).
// A pointer left of the thumb's centre (also a negative x) gives 0, as does
// a best width not above the half width.
int TriggerScaleX(int x, double centre, int halfWidth, int bestWidth);

// Offset for a bent pointer position: x' / span * max; min when the span is not positive.
float TriggerValueAt(int scaledX, int span, float min, float max);

}  // namespace voltrane
