// A skinned slider with two thumbs over a float range [min, max]; the mouse
// keeps value 1 at or below value 2. Each accepted release confirms both
// values (last and previous confirmed values), so the owner can undo the
// last confirmation with RestorePreviousValues.
// Events: wxEVT_SCROLL_CHANGED for every applied pointer position (int: the
// selected thumb; text: its value truncated toward zero) and, on an accepted
// release, wxEVT_SCROLL_THUMBRELEASE (int: the thumb; text: its value with
// five decimals). Setters send nothing. Interface thread only.
#pragma once

#include <wx/image.h>

#include "controls/slider_control.h"

class BitmapDualSlider : public SliderControl {
 public:
  // Copies the pictures: `thumb` draws both thumbs while enabled and gives
  // thumb 1 its size, `thumbOff` draws both while disabled and gives thumb 2 its size.
  BitmapDualSlider(wxWindow* parent, wxWindowID id, const wxImage& trackOn, const wxImage& trackOff,
                   const wxImage& thumb, const wxImage& thumbOff, float value1, float value2, float min, float max,
                   const wxPoint& pos, const wxSize& size, long style);
  ~BitmapDualSlider() override;

  // The slider's own enabled look and mouse gate; the toolkit window stays
  // enabled (so keys still reach the parent). Repaints on a change.
  void SetShownEnabled(bool enable);
  bool IsShownEnabled() const { return m_enabled; }

  void SetMinValue(float x);  // raises value 1 to a higher minimum
  void SetMaxValue(float x);  // lowers value 2 to a lower maximum
  float GetMinValue() const { return m_minValue; }
  float GetMaxValue() const { return m_maxValue; }
  float GetValue1() const { return m_value1; }
  float GetValue2() const { return m_value2; }
  // Not clamped, not ordered; a new value is also confirmed.
  void SetValue1(float x);
  void SetValue2(float x);
  // Makes the previously confirmed values current again and writes them out.
  void RestorePreviousValues(float* out1, float* out2);
  // Replaces track-on and both thumb pictures when all are given; no repaint.
  void SetImages(const wxImage* trackOn, const wxImage* thumb, const wxImage* thumbOff);
  void SetImages(const wxBitmap* trackOn, const wxBitmap* thumb, const wxBitmap* thumbOff);
  void SetImages(const char* const* trackOn, const char* const* thumb, const char* const* thumbOff);

  int GetSelectedThumb() const { return m_selectedThumb; }
  // Left edges of the thumbs as last painted.
  int GetThumbX1() const { return m_thumbX1; }
  int GetThumbX2() const { return m_thumbX2; }

 protected:
  bool PicturesValid() const override;
  void PaintSlider(wxDC& dc) override;
  bool TakesMouse() const override { return m_enabled; }
  void GrabAt(int x) override;
  void ApplyPointer(int x) override;
  void ConfirmRelease() override;

 private:
  wxImage m_trackOnImage;
  wxImage m_trackOffImage;
  wxImage m_thumbImage;
  wxImage m_thumbOffImage;
  bool m_enabled = true;
  int m_selectedThumb = 1;
  float m_value1;
  float m_lastValue1;
  float m_previousValue1;
  float m_value2;
  float m_lastValue2;
  float m_previousValue2;
  float m_minValue;
  float m_maxValue;
  int m_thumbHalfWidth1;
  int m_thumbHalfWidth2;
  // Until the first paint, the thumbs are taken as where that paint will put them.
  int m_thumbX1 = 0;
  int m_thumbX2 = 0;
};
