/*
 * Draws a track with two thumbs and turns pointer positions into two float values. GrabAt picks
 * the thumb, ApplyPointer moves its value and ConfirmRelease commits the result; m_selectedThumb
 * links the three, so the grab has to come first. Painting works out the thumb positions from the
 * values and stores them, and the next grab measures against those. Each value has a current, a
 * last confirmed and a previous confirmed copy, which RestorePreviousValues uses to step back.
 */
#include "controls/bitmap_dual_slider.h"

#include <wx/bitmap.h>
#include <wx/dc.h>

#include "controls/slider_scale.h"
#include "core/text_helpers.h"
#include "platform/trace.h"

using voltrane::SafeTrunc;

// All three copies of a value start equal, so a restore before any confirmation gives the starting
// values back. The values are taken as given, neither ordered nor held to the range.
BitmapDualSlider::BitmapDualSlider(wxWindow* parent, wxWindowID id, const wxImage& trackOn, const wxImage& trackOff,
                                   const wxImage& thumb, const wxImage& thumbOff, float value1, float value2,
                                   float min, float max, const wxPoint& pos, const wxSize& size, long style)
    : SliderControl(parent, id, pos, size, style, true),
      m_trackOnImage(trackOn),
      m_trackOffImage(trackOff),
      m_thumbImage(thumb),
      m_thumbOffImage(thumbOff),
      m_value1(value1),
      m_lastValue1(value1),
      m_previousValue1(value1),
      m_value2(value2),
      m_lastValue2(value2),
      m_previousValue2(value2),
      m_minValue(min),
      m_maxValue(max),
      m_thumbHalfWidth1(thumb.IsOk() ? thumb.GetWidth() / 2 : 0),
      m_thumbHalfWidth2(thumbOff.IsOk() ? thumbOff.GetWidth() / 2 : 0) {
  const int w = size.x;
  if (PicturesValid()) {
    m_thumbX1 = voltrane::LinearThumbX(m_value1, m_minValue, m_maxValue, w, m_thumbImage.GetWidth());
    m_thumbX2 = voltrane::LinearThumbX(m_value2, m_minValue, m_maxValue, w, m_thumbOffImage.GetWidth());
  }
}

BitmapDualSlider::~BitmapDualSlider() = default;

bool BitmapDualSlider::PicturesValid() const {
  return m_trackOnImage.IsOk() && m_thumbImage.IsOk() && m_thumbOffImage.IsOk();
}

void BitmapDualSlider::PaintSlider(wxDC& dc) {
  const wxSize size = GetClientSize();
  // Without a valid track-off picture the disabled slider keeps the track-on one.
  const wxImage& track = m_enabled || !m_trackOffImage.IsOk() ? m_trackOnImage : m_trackOffImage;
  dc.DrawBitmap(wxBitmap(track), 0, 0, true);
  const int w1 = m_thumbImage.GetWidth(), h1 = m_thumbImage.GetHeight();
  const int w2 = m_thumbOffImage.GetWidth(), h2 = m_thumbOffImage.GetHeight();
  m_thumbX1 = voltrane::LinearThumbX(m_value1, m_minValue, m_maxValue, size.x, w1);
  m_thumbX2 = voltrane::LinearThumbX(m_value2, m_minValue, m_maxValue, size.x, w2);
  const int y1 = size.y / 2 - h1 / 2;
  const int y2 = size.y / 2 - h2 / 2;
  const wxBitmap thumb(m_enabled ? m_thumbImage : m_thumbOffImage);
  // The thumb that is not selected lies on top where they overlap.
  if (m_selectedThumb == 1) {
    dc.DrawBitmap(thumb, m_thumbX1, y1, true);
    dc.DrawBitmap(thumb, m_thumbX2, y2, true);
  } else {
    dc.DrawBitmap(thumb, m_thumbX2, y2, true);
    dc.DrawBitmap(thumb, m_thumbX1, y1, true);
  }
}

void BitmapDualSlider::SetShownEnabled(bool enable) {
  if (enable == m_enabled) return;
  m_enabled = enable;
  Refresh();
}

void BitmapDualSlider::SetMinValue(float x) {
  if (x == m_minValue) return;
  m_minValue = x;
  if (m_value1 < x) m_value1 = x;
  Refresh();
}

void BitmapDualSlider::SetMaxValue(float x) {
  if (x == m_maxValue) return;
  m_maxValue = x;
  if (m_value2 > x) m_value2 = x;
  Refresh();
}

// With 20 confirmed, setting 30 makes 20 the previous value and 30 the last, so a restore returns
// 20. Setting the current value again returns early and leaves that history alone.
void BitmapDualSlider::SetValue1(float x) {
  if (x == m_value1) return;
  m_previousValue1 = m_lastValue1;
  m_lastValue1 = x;
  m_value1 = x;
  Refresh();
}

void BitmapDualSlider::SetValue2(float x) {
  if (x == m_value2) return;
  m_previousValue2 = m_lastValue2;
  m_lastValue2 = x;
  m_value2 = x;
  Refresh();
}

void BitmapDualSlider::RestorePreviousValues(float* out1, float* out2) {
  if (out1) *out1 = m_previousValue1;
  if (out2) *out2 = m_previousValue2;
  // Last and previous are equal after this, so a second restore in a row changes nothing: there is
  // one step of undo.
  m_value1 = m_lastValue1 = m_previousValue1;
  m_value2 = m_lastValue2 = m_previousValue2;
  Refresh();
}

void BitmapDualSlider::SetImages(const wxImage* trackOn, const wxImage* thumb, const wxImage* thumbOff) {
  if (!trackOn || !thumb || !thumbOff) return;
  m_trackOnImage = *trackOn;
  m_thumbImage = *thumb;
  m_thumbOffImage = *thumbOff;
}

void BitmapDualSlider::SetImages(const wxBitmap* trackOn, const wxBitmap* thumb, const wxBitmap* thumbOff) {
  if (!trackOn || !thumb || !thumbOff) return;
  const wxImage a = ImageOf(*trackOn);
  const wxImage b = ImageOf(*thumb);
  const wxImage c = ImageOf(*thumbOff);
  SetImages(&a, &b, &c);
}

void BitmapDualSlider::SetImages(const char* const* trackOn, const char* const* thumb, const char* const* thumbOff) {
  if (!trackOn || !thumb || !thumbOff) return;
  const wxBitmap a(trackOn), b(thumb), c(thumbOff);
  SetImages(&a, &b, &c);
}

// Turns x into a value using the selected thumb's half width and its free travel, the client width
// less the thumb width: 300 with a thumb of 20 leaves 280. PairThumbValue then limits the value
// against the other thumb's, with a gap of 0.
void BitmapDualSlider::ApplyPointer(int x) {
  const int w = GetClientSize().x;
  int a1 = w, a2 = w;
  if (PicturesValid()) {
    a1 = w - m_thumbImage.GetWidth();
    a2 = w - m_thumbOffImage.GetWidth();
  }
  const bool first = m_selectedThumb == 1;
  const float v = voltrane::LinearValueAt(x, first ? m_thumbHalfWidth1 : m_thumbHalfWidth2, first ? a1 : a2,
                                          m_minValue, m_maxValue);
  float& value = first ? m_value1 : m_value2;
  const float moved =
      voltrane::PairThumbValue(m_selectedThumb, v, m_minValue, m_maxValue, first ? m_value2 : m_value1, 0.0f);
  if (moved != value) {
    value = moved;
    Refresh();
  }
  // Sent even when the value did not change, and with the fraction cut off: 12.7 goes out as 12.
  SendCommand(wxEVT_SCROLL_CHANGED, m_selectedThumb, IntToString(SafeTrunc(value)));
}

void BitmapDualSlider::GrabAt(int x) {
  // The pointer is compared with the thumbs' centres, left edge plus half width.
  m_selectedThumb = voltrane::ChooseThumb(x, m_thumbX1 + m_thumbHalfWidth1, m_thumbX2 + m_thumbHalfWidth2);
}

// Shifts both values, not just the dragged one. With previous 10, last 20 and a drag to 35, the
// release leaves previous 20 and last 35; a thumb that stayed at its confirmed value ends with
// both equal, so a restore will not move it.
void BitmapDualSlider::ConfirmRelease() {
  m_previousValue1 = m_lastValue1;
  m_previousValue2 = m_lastValue2;
  m_lastValue1 = m_value1;
  m_lastValue2 = m_value2;
  voltrane::Trace("\n\nMOUSE RELEASE >" + DoubleToString(m_previousValue1) + "<; DoubleToString(_lastValue2) >" +
                  DoubleToString(m_previousValue2) + "<\n\n");
  voltrane::Trace("\n\nMOUSE RELEASE >" + DoubleToString(m_lastValue1) + "<; DoubleToString(_lastValue2) >" +
                  DoubleToString(m_lastValue2) + "<\n\n");
  const float value = m_selectedThumb == 1 ? m_value1 : m_value2;
  SendCommand(wxEVT_SCROLL_THUMBRELEASE, m_selectedThumb, DoubleToString(value));
}
