// A skinned two-thumb slider over a range [lo, hi] of raw trigger-sensor
// readings, on the square-root curve of BitmapTriggerSlider. Values are kept
// as offsets from lo; the mouse keeps value 1 at or below value 2 (with a
// gap of 0). It has no disabled look: the toolkit's Enable applies.
// Events: wxEVT_SCROLL_CHANGED for every applied pointer position (int: the
// selected thumb; text: its offset truncated toward zero) and, on an
// accepted release, wxEVT_SCROLL_THUMBRELEASE (int: the thumb; text: its
// absolute reading with five decimals). Interface thread only.
#pragma once

#include <wx/image.h>

#include <cstdint>

#include "controls/slider_control.h"

class BitmapDualTriggerSlider : public SliderControl {
 public:
  // Leaves the range at [0, 0] until SetRange.
  BitmapDualTriggerSlider(wxWindow* parent, wxWindowID id, const wxImage& track, const wxImage& thumb1,
                          const wxImage& thumb2, float value1, float value2, float min, float max,
                          const wxPoint& pos, const wxSize& size, long style);
  ~BitmapDualTriggerSlider() override;

  // Bounds become [1, hi - lo]; the stored offsets stay; no repaint.
  void SetRange(std::uint16_t lo, std::uint16_t hi);
  void GetRange(std::uint16_t* lo, std::uint16_t* hi) const;
  float GetValue1() const { return static_cast<float>(m_rangeLow) + m_value1; }
  float GetValue2() const { return static_cast<float>(m_rangeLow) + m_value2; }
  // Absolute readings; not clamped, not ordered, no event.
  void SetValue1(float x);
  void SetValue2(float x);

  void SetMinValue(float x);  // raises value 1 to a higher minimum
  void SetMaxValue(float x);  // lowers value 2 to a lower maximum
  float GetMinValue() const { return m_minValue; }
  float GetMaxValue() const { return m_maxValue; }
  // Replaces the three pictures when all are given; no repaint.
  void SetImages(const wxImage* track, const wxImage* thumb1, const wxImage* thumb2);
  void SetImages(const wxBitmap* track, const wxBitmap* thumb1, const wxBitmap* thumb2);
  void SetImages(const char* const* track, const char* const* thumb1, const char* const* thumb2);

  int GetSelectedThumb() const { return m_selectedThumb; }

 protected:
  bool PicturesValid() const override {
    return m_trackImage.IsOk() && m_thumbImage1.IsOk() && m_thumbImage2.IsOk();
  }
  void PaintSlider(wxDC& dc) override;
  void GrabAt(int x) override;
  void ApplyPointer(int x) override;
  void ConfirmRelease() override;

 private:
  int ScaledX(int x) const;
  void PlaceThumbs(int width);

  wxImage m_trackImage;
  wxImage m_thumbImage1;
  wxImage m_thumbImage2;
  int m_selectedThumb = 1;
  float m_value1;
  float m_value2;
  float m_minValue;
  float m_maxValue;
  int m_thumbHalfWidth1;
  int m_thumbHalfWidth2;
  int m_thumbX1 = 0;
  int m_thumbX2 = 0;
  int m_gap = 0;
  std::uint16_t m_rangeHigh = 0;
  std::uint16_t m_rangeLow = 0;
};
