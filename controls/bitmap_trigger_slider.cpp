/*
 * Keeps a trigger reading as an offset from m_rangeLow, and draws and drags it through the
 * TriggerThumbX, TriggerScaleX and TriggerValueAt helpers. SetValue, GetValue and the release text
 * use absolute readings, while the bounds and the changed event use offsets. m_enabled selects the
 * pictures and also decides, through TakesMouse, whether the mouse is taken. Set the range before
 * the value, since the offset is worked out from the low end in force at that moment.
 */
#include "controls/bitmap_trigger_slider.h"

#include <wx/bitmap.h>
#include <wx/dc.h>

#include "controls/slider_scale.h"
#include "core/text_helpers.h"

using voltrane::SafeTrunc;

BitmapTriggerSlider::BitmapTriggerSlider(wxWindow* parent, wxWindowID id, const wxImage& trackOn,
                                         const wxImage& trackOff, const wxImage& thumb, const wxImage& thumbOff,
                                         float value, float min, float max, const wxPoint& pos, const wxSize& size,
                                         long style)
    : SliderControl(parent, id, pos, size, style, true),
      m_trackOnImage(trackOn),
      m_trackOffImage(trackOff),
      m_thumbImage(thumb),
      m_thumbOffImage(thumbOff),
      m_value(value),
      m_minValue(min),
      m_maxValue(max),
      m_thumbHalfWidth(thumb.IsOk() ? thumb.GetWidth() / 2 : 0),
      m_thumbCentre(thumb.IsOk() ? thumb.GetWidth() * 0.5 : 0.0) {}

BitmapTriggerSlider::~BitmapTriggerSlider() = default;

void BitmapTriggerSlider::SetRange(std::uint16_t lo, std::uint16_t hi) {
  m_rangeLow = lo;
  m_rangeHigh = hi;
  m_minValue = 1.0f;
  // The subtraction is done in int, so a reversed range gives a negative maximum instead of
  // wrapping: 200 to 1000 gives 800, and 1000 to 200 gives -800.
  m_maxValue = static_cast<float>(static_cast<int>(hi) - static_cast<int>(lo));
}

void BitmapTriggerSlider::GetRange(std::uint16_t* lo, std::uint16_t* hi) const {
  if (lo) *lo = m_rangeLow;
  if (hi) *hi = m_rangeHigh;
}

void BitmapTriggerSlider::SetValue(float x) {
  // With a low end of 200, a reading of 350 is stored as 150. A later SetRange keeps the 150, so
  // the absolute reading moves with the low end.
  const float v = x - static_cast<float>(m_rangeLow);
  if (v == m_value) return;
  m_value = v;
  Refresh();
}

void BitmapTriggerSlider::SetShownEnabled(bool enable) {
  if (enable == m_enabled) return;
  m_enabled = enable;
  Refresh();
}

// Here x is an offset, like m_value, and not an absolute reading as in SetValue.
void BitmapTriggerSlider::SetMinValue(float x) {
  if (x == m_minValue) return;
  m_minValue = x;
  if (m_value < x) m_value = x;
  Refresh();
}

void BitmapTriggerSlider::SetMaxValue(float x) {
  if (x == m_maxValue) return;
  m_maxValue = x;
  if (m_value > x) m_value = x;
  Refresh();
}

void BitmapTriggerSlider::SetImages(const wxImage* trackOn, const wxImage* thumb) {
  if (!trackOn || !thumb) return;
  m_trackOnImage = *trackOn;
  m_thumbImage = *thumb;
}

void BitmapTriggerSlider::SetImages(const wxBitmap* trackOn, const wxBitmap* thumb) {
  if (!trackOn || !thumb) return;
  const wxImage a = ImageOf(*trackOn);
  const wxImage b = ImageOf(*thumb);
  SetImages(&a, &b);
}

void BitmapTriggerSlider::SetImages(const char* const* trackOn, const char* const* thumb) {
  if (!trackOn || !thumb) return;
  const wxBitmap a(trackOn), b(thumb);
  SetImages(&a, &b);
}

void BitmapTriggerSlider::PaintSlider(wxDC& dc) {
  const wxSize size = GetClientSize();
  // The off picture needs both a disabled look and a valid image; without one the normal track is
  // drawn. The thumb below follows the same rule.
  const wxImage& track = m_enabled || !m_trackOffImage.IsOk() ? m_trackOnImage : m_trackOffImage;
  dc.DrawBitmap(wxBitmap(track), 0, 0, true);
  // Both coordinates come from the size of m_thumbImage, even when the off thumb is the one drawn.
  const int x = voltrane::TriggerThumbX(m_value, m_rangeLow, m_rangeHigh, size.x, m_thumbImage.GetWidth());
  const int y = size.y / 2 - m_thumbImage.GetHeight() / 2;
  const wxImage& thumb = m_enabled || !m_thumbOffImage.IsOk() ? m_thumbImage : m_thumbOffImage;
  dc.DrawBitmap(wxBitmap(thumb), x, y, true);
}

int BitmapTriggerSlider::ScaledX(int x) const {
  return voltrane::TriggerScaleX(x, m_thumbCentre, m_thumbHalfWidth, m_bestSize.x);
}

void BitmapTriggerSlider::ApplyPointer(int x) {
  const int w = GetClientSize().x;
  const int span = PicturesValid() ? w - m_thumbImage.GetWidth() : w;
  float v = voltrane::TriggerValueAt(ScaledX(x), span, m_minValue, m_maxValue);
  // The maximum is applied last and so wins when the bounds cross: after SetRange(5, 5) they are 1
  // and 0, and the pointer gives 0.
  if (v < m_minValue) v = m_minValue;
  if (v > m_maxValue) v = m_maxValue;
  if (v != m_value) {
    m_value = v;
    Refresh();
  }
  const int offset = SafeTrunc(m_value);
  SendCommand(wxEVT_SCROLL_CHANGED, offset, IntToString(offset));
}

void BitmapTriggerSlider::ConfirmRelease() {
  // Adds before truncating: a low end of 200 and an offset of 150.7 give 350.
  SendCommand(wxEVT_SCROLL_THUMBRELEASE, 0, IntToString(SafeTrunc(static_cast<double>(m_rangeLow) + m_value)));
}
