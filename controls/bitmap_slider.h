// A skinned slider with one thumb over [0, max]; min only bounds what the
// mouse can give. No enabled look and no release lock.
// Events: wxEVT_SCROLL_CHANGED for every applied pointer position (int: the
// value truncated toward zero; empty text) and, on a release,
// wxEVT_SCROLL_THUMBRELEASE (int 0; text: the value with five decimals).
// Interface thread only.
#pragma once

#include <wx/image.h>

#include "controls/slider_control.h"

class BitmapSlider : public SliderControl {
 public:
  BitmapSlider(wxWindow* parent, wxWindowID id, const wxImage& track, const wxImage& thumb, float value, float min,
               float max, const wxPoint& pos, const wxSize& size, long style);
  ~BitmapSlider() override;

  void SetMinValue(float x);  // raises the value to a higher minimum
  void SetMaxValue(float x);  // lowers the value to a lower maximum
  float GetMinValue() const { return m_minValue; }
  float GetMaxValue() const { return m_maxValue; }
  void SetValue(float x);  // not clamped
  float GetValue() const { return m_value; }
  // Replaces both pictures when both are given; no repaint.
  void SetImages(const wxImage* track, const wxImage* thumb);
  void SetImages(const wxBitmap* track, const wxBitmap* thumb);
  void SetImages(const char* const* track, const char* const* thumb);

 protected:
  bool PicturesValid() const override { return m_trackImage.IsOk() && m_thumbImage.IsOk(); }
  void PaintSlider(wxDC& dc) override;
  void ApplyPointer(int x) override;
  void ConfirmRelease() override;

 private:
  wxImage m_trackImage;
  wxImage m_thumbImage;
  float m_value;
  float m_minValue;
  float m_maxValue;
  int m_thumbHalfWidth;
};
