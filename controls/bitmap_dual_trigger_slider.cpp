/*
 * Draws a track with two thumbs whose values are kept as offsets from m_rangeLow. SetValue1 and
 * SetValue2 take absolute readings and subtract the low end, and ConfirmRelease adds it back,
 * while the minimum, the maximum and the changed event work in offsets. SetRange therefore belongs
 * before the value setters. GrabAt chooses the thumb by the last placed positions, ApplyPointer
 * changes its value and ConfirmRelease reports it; no confirmed history is kept.
 */
#include "controls/bitmap_dual_trigger_slider.h"

#include <wx/bitmap.h>
#include <wx/dc.h>

#include "controls/slider_scale.h"
#include "core/text_helpers.h"

using voltrane::SafeTrunc;

BitmapDualTriggerSlider::BitmapDualTriggerSlider(wxWindow* parent, wxWindowID id, const wxImage& track,
                                                 const wxImage& thumb1, const wxImage& thumb2, float value1,
                                                 float value2, float min, float max, const wxPoint& pos,
                                                 const wxSize& size, long style)
    : SliderControl(parent, id, pos, size, style, true),
      m_trackImage(track),
      m_thumbImage1(thumb1),
      m_thumbImage2(thumb2),
      m_value1(value1),
      m_value2(value2),
      m_minValue(min),
      m_maxValue(max),
      m_thumbHalfWidth1(thumb1.IsOk() ? thumb1.GetWidth() / 2 : 0),
      m_thumbHalfWidth2(thumb2.IsOk() ? thumb2.GetWidth() / 2 : 0) {
  if (PicturesValid()) PlaceThumbs(size.x);
}

BitmapDualTriggerSlider::~BitmapDualTriggerSlider() = default;

// A range of 100 to 900 gives offsets from 1 to 800. The stored values are neither converted nor
// clamped and nothing is repainted, so values set under another low end have to be set again.
void BitmapDualTriggerSlider::SetRange(std::uint16_t lo, std::uint16_t hi) {
  m_rangeLow = lo;
  m_rangeHigh = hi;
  m_minValue = 1.0f;
  m_maxValue = static_cast<float>(static_cast<int>(hi) - static_cast<int>(lo));
}

void BitmapDualTriggerSlider::GetRange(std::uint16_t* lo, std::uint16_t* hi) const {
  if (lo) *lo = m_rangeLow;
  if (hi) *hi = m_rangeHigh;
}

// x is absolute: with a low end of 100, 350 is stored as 250. The result is not clamped to the
// minimum or maximum.
void BitmapDualTriggerSlider::SetValue1(float x) {
  const float v = x - static_cast<float>(m_rangeLow);
  if (v == m_value1) return;
  m_value1 = v;
  Refresh();
}

void BitmapDualTriggerSlider::SetValue2(float x) {
  const float v = x - static_cast<float>(m_rangeLow);
  if (v == m_value2) return;
  m_value2 = v;
  Refresh();
}

// x is an offset here, compared directly with the stored value, unlike the argument of SetValue1.
void BitmapDualTriggerSlider::SetMinValue(float x) {
  if (x == m_minValue) return;
  m_minValue = x;
  if (m_value1 < x) m_value1 = x;
  Refresh();
}

void BitmapDualTriggerSlider::SetMaxValue(float x) {
  if (x == m_maxValue) return;
  m_maxValue = x;
  if (m_value2 > x) m_value2 = x;
  Refresh();
}

void BitmapDualTriggerSlider::SetImages(const wxImage* track, const wxImage* thumb1, const wxImage* thumb2) {
  if (!track || !thumb1 || !thumb2) return;
  m_trackImage = *track;
  m_thumbImage1 = *thumb1;
  m_thumbImage2 = *thumb2;
}

void BitmapDualTriggerSlider::SetImages(const wxBitmap* track, const wxBitmap* thumb1, const wxBitmap* thumb2) {
  if (!track || !thumb1 || !thumb2) return;
  const wxImage a = ImageOf(*track);
  const wxImage b = ImageOf(*thumb1);
  const wxImage c = ImageOf(*thumb2);
  SetImages(&a, &b, &c);
}

void BitmapDualTriggerSlider::SetImages(const char* const* track, const char* const* thumb1,
                                        const char* const* thumb2) {
  if (!track || !thumb1 || !thumb2) return;
  const wxBitmap a(track), b(thumb1), c(thumb2);
  SetImages(&a, &b, &c);
}

// Uses the raw range ends, not m_minValue and m_maxValue, so a new minimum or maximum moves a
// thumb only if it changes the thumb's value.
void BitmapDualTriggerSlider::PlaceThumbs(int width) {
  m_thumbX1 = voltrane::TriggerThumbX(m_value1, m_rangeLow, m_rangeHigh, width, m_thumbImage1.GetWidth());
  m_thumbX2 = voltrane::TriggerThumbX(m_value2, m_rangeLow, m_rangeHigh, width, m_thumbImage2.GetWidth());
}

void BitmapDualTriggerSlider::PaintSlider(wxDC& dc) {
  const wxSize size = GetClientSize();
  dc.DrawBitmap(wxBitmap(m_trackImage), 0, 0, true);
  // Placed again at each paint because the width or the values may have changed; GrabAt then works
  // with what is on screen.
  PlaceThumbs(size.x);
  const int y1 = size.y / 2 - m_thumbImage1.GetHeight() / 2;
  const int y2 = size.y / 2 - m_thumbImage2.GetHeight() / 2;
  const wxBitmap thumb1(m_thumbImage1), thumb2(m_thumbImage2);
  // The thumb that is not selected lies on top where they overlap.
  if (m_selectedThumb == 1) {
    dc.DrawBitmap(thumb1, m_thumbX1, y1, true);
    dc.DrawBitmap(thumb2, m_thumbX2, y2, true);
  } else {
    dc.DrawBitmap(thumb2, m_thumbX2, y2, true);
    dc.DrawBitmap(thumb1, m_thumbX1, y1, true);
  }
}

int BitmapDualTriggerSlider::ScaledX(int x) const {
  return voltrane::TriggerScaleX(x, m_thumbHalfWidth1, m_thumbHalfWidth1, m_bestSize.x);
}

void BitmapDualTriggerSlider::ApplyPointer(int x) {
  // The value is read from the rescaled x, whereas GrabAt compares the raw x with the thumb
  // positions.
  const int scaledX = ScaledX(x);
  const int w = GetClientSize().x;
  int a1 = w, a2 = w;
  if (PicturesValid()) {
    a1 = w - m_thumbImage1.GetWidth();
    a2 = w - m_thumbImage2.GetWidth();
  }
  const bool first = m_selectedThumb == 1;
  const float v = voltrane::TriggerValueAt(scaledX, first ? a1 : a2, m_minValue, m_maxValue);
  float& value = first ? m_value1 : m_value2;
  const float moved = voltrane::PairThumbValue(m_selectedThumb, v, m_minValue, m_maxValue,
                                               first ? m_value2 : m_value1, static_cast<float>(m_gap));
  if (moved != value) {
    value = moved;
    Refresh();
  }
  // The text is the truncated offset, sent also when nothing moved: a stored 250.5 goes out as
  // 250.
  SendCommand(wxEVT_SCROLL_CHANGED, m_selectedThumb, IntToString(SafeTrunc(value)));
}

void BitmapDualTriggerSlider::GrabAt(int x) {
  m_selectedThumb = voltrane::ChooseThumb(x, m_thumbX1 + m_thumbHalfWidth1, m_thumbX2 + m_thumbHalfWidth2);
}

void BitmapDualTriggerSlider::ConfirmRelease() {
  const float value = m_selectedThumb == 1 ? m_value1 : m_value2;
  // Reported as an absolute reading: a low end of 100 and a stored 250.5 give 350.5. The sum is
  // formed in double.
  SendCommand(wxEVT_SCROLL_THUMBRELEASE, m_selectedThumb, DoubleToString(static_cast<double>(m_rangeLow) + value));
}
