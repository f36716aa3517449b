// A skinned one-thumb slider over a range [lo, hi] of raw trigger-sensor
// readings. The value is kept as an offset from lo; GetValue and SetValue
// take absolute readings. The thumb follows a square-root curve of the
// value (a tenth of the range takes a quarter of the track) and a drag the
// inverse curve; empty or reversed ranges and values below the range draw
// the thumb at the left end.
// Events: wxEVT_SCROLL_CHANGED for every applied pointer position (int and
// text: the offset truncated toward zero) and, on an accepted release,
// wxEVT_SCROLL_THUMBRELEASE (int 0; text: the absolute reading truncated
// toward zero). Interface thread only.
#pragma once

#include <wx/image.h>

#include <cstdint>

#include "controls/slider_control.h"

class BitmapTriggerSlider : public SliderControl {
 public:
  // Leaves the range at [0, 0] until SetRange.
  BitmapTriggerSlider(wxWindow* parent, wxWindowID id, const wxImage& trackOn, const wxImage& trackOff,
                      const wxImage& thumb, const wxImage& thumbOff, float value, float min, float max,
                      const wxPoint& pos, const wxSize& size, long style);
  ~BitmapTriggerSlider() override;

  // Bounds become [1, hi - lo]; the stored offset stays; no repaint.
  void SetRange(std::uint16_t lo, std::uint16_t hi);
  void GetRange(std::uint16_t* lo, std::uint16_t* hi) const;
  float GetValue() const { return static_cast<float>(m_rangeLow) + m_value; }
  // Absolute reading; not clamped, no event.
  void SetValue(float x);

  void SetShownEnabled(bool enable);  // as BitmapDualSlider::SetShownEnabled
  bool IsShownEnabled() const { return m_enabled; }

  void SetMinValue(float x);
  void SetMaxValue(float x);
  float GetMinValue() const { return m_minValue; }
  float GetMaxValue() const { return m_maxValue; }
  // Replaces the track-on and thumb pictures when both are given; no repaint.
  void SetImages(const wxImage* trackOn, const wxImage* thumb);
  void SetImages(const wxBitmap* trackOn, const wxBitmap* thumb);
  void SetImages(const char* const* trackOn, const char* const* thumb);

 protected:
  bool PicturesValid() const override { return m_trackOnImage.IsOk() && m_thumbImage.IsOk(); }
  void PaintSlider(wxDC& dc) override;
  bool TakesMouse() const override { return m_enabled; }
  void ApplyPointer(int x) override;
  void ConfirmRelease() override;

 private:
  int ScaledX(int x) const;

  wxImage m_trackOnImage;
  wxImage m_trackOffImage;
  wxImage m_thumbImage;
  wxImage m_thumbOffImage;
  bool m_enabled = true;
  float m_value;
  float m_minValue;
  float m_maxValue;
  int m_thumbHalfWidth;
  std::uint16_t m_rangeHigh = 0;
  std::uint16_t m_rangeLow = 0;
  double m_thumbCentre;
};
