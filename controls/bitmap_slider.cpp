/*
 * Draws a one-thumb picture slider and turns pointer positions into a float value. PaintSlider
 * maps the value to a thumb position and ApplyPointer maps a position back, both on a scale from 0
 * to m_maxValue. The value and bound setters repaint without sending events, while the pointer
 * path clamps, stores, repaints and then reports.
 */
#include "controls/bitmap_slider.h"

#include <wx/bitmap.h>
#include <wx/dc.h>

#include "controls/slider_scale.h"
#include "core/text_helpers.h"

BitmapSlider::BitmapSlider(wxWindow* parent, wxWindowID id, const wxImage& track, const wxImage& thumb, float value,
                           float min, float max, const wxPoint& pos, const wxSize& size, long style)
    : SliderControl(parent, id, pos, size, style, false),
      m_trackImage(track),
      m_thumbImage(thumb),
      m_value(value),
      m_minValue(min),
      m_maxValue(max),
      m_thumbHalfWidth(thumb.IsOk() ? thumb.GetWidth() / 2 : 0) {}

BitmapSlider::~BitmapSlider() = default;

void BitmapSlider::PaintSlider(wxDC& dc) {
  const wxSize size = GetClientSize();
  dc.DrawBitmap(wxBitmap(m_trackImage), 0, 0, true);
  // The scale starts at 0: the minimum only bounds the mouse.
  const int x = voltrane::LinearThumbX(m_value, 0.0, m_maxValue, size.x, m_thumbImage.GetWidth());
  // Centres the thumb with whole-pixel halves: a client height of 40 and a thumb 21 high give 20 -
  // 10 = 10.
  const int y = size.y / 2 - m_thumbImage.GetHeight() / 2;
  dc.DrawBitmap(wxBitmap(m_thumbImage), x, y, true);
}

void BitmapSlider::SetMinValue(float x) {
  if (x == m_minValue) return;
  m_minValue = x;
  if (m_value < x) m_value = x;
  Refresh();
}

void BitmapSlider::SetMaxValue(float x) {
  if (x == m_maxValue) return;
  m_maxValue = x;
  if (m_value > x) m_value = x;
  Refresh();
}

void BitmapSlider::SetValue(float x) {
  if (x == m_value) return;
  m_value = x;
  Refresh();
}

void BitmapSlider::SetImages(const wxImage* track, const wxImage* thumb) {
  if (!track || !thumb) return;
  m_trackImage = *track;
  m_thumbImage = *thumb;
}

void BitmapSlider::SetImages(const wxBitmap* track, const wxBitmap* thumb) {
  if (!track || !thumb) return;
  const wxImage a = ImageOf(*track);
  const wxImage b = ImageOf(*thumb);
  SetImages(&a, &b);
}

// The null test must come before the bitmaps are built from the XPM data; the bitmap overload then
// converts them to images.
void BitmapSlider::SetImages(const char* const* track, const char* const* thumb) {
  if (!track || !thumb) return;
  const wxBitmap a(track), b(thumb);
  SetImages(&a, &b);
}

void BitmapSlider::ApplyPointer(int x) {
  const int w = GetClientSize().x;
  // The thumb's left edge can travel the client width less the thumb: 200 wide with a thumb of 20
  // leaves 180. Taking half the thumb off x puts its centre under the pointer.
  const int span = PicturesValid() ? w - m_thumbImage.GetWidth() : w;
  float v = voltrane::LinearValueAt(x - m_thumbHalfWidth, 0, span, 0.0f, m_maxValue);
  // The scale starts at 0, so a result of 3 with a minimum of 10 has to be raised to 10.
  if (v < m_minValue) v = m_minValue;
  if (v > m_maxValue) v = m_maxValue;
  if (v != m_value) {
    m_value = v;
    Refresh();
  }
  SendCommand(wxEVT_SCROLL_CHANGED, voltrane::SafeTrunc(m_value), "");
}

void BitmapSlider::ConfirmRelease() { SendCommand(wxEVT_SCROLL_THUMBRELEASE, 0, DoubleToString(m_value)); }
