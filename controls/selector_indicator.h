// The fire-selector strip of the V3 sensors page: over its background
// picture a scale of three segments split at the selector's two switching
// points, and above each segment the fire mode that the lever gives there.
// The segment where the lever stands is white, the others grey; with no
// position known everything is dark grey. Values change only through the
// setters and show at the next paint; the control sends no events.
// Interface thread only.
#pragma once

#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/font.h>
#include <wx/image.h>

class wxDC;

namespace voltrane {
class LanguageResources;
}

// The labels over the left, middle and right segment for a fire-selector
// mode (setting 0) and a selector mode (setting 24).
struct SelectorLabels {
  const char* left;
  const char* middle;
  const char* right;
};
SelectorLabels SelectorLabelsFor(int fireSelectorMode, int selectorMode);

// Where the scale and its labels go, in control coordinates, for a strip of
// height `height` whose scale starts at `barLeft` and is `barWidth` long,
// given the pixel widths of the three labels.
struct SelectorScaleLayout {
  int lineRow = 0;                 // the segments' row (height - 5)
  int leftFrom = 0, leftTo = 0;    // left segment's ends
  int middleFrom = 0, middleTo = 0;
  bool rightSegment = false;       // false when the second point lies at or past the scale's end
  int rightFrom = 0, rightTo = 0;
  int thresholdPixel1 = 0;         // where the middle segment begins
  int thresholdPixel2 = 0;         // where the right segment begins
  int labelX[3] = {0, 0, 0};       // left, middle, right label (top-left corner)
  int labelY[3] = {0, 0, 0};
};
// The switching points' offsets along the scale are
// (threshold - min) / (max - min) * barWidth; a scale without width
// (max equal to min) or a value that is not a number puts the point at the
// scale's start, and an offset is kept within one scale length either side
// of the scale, so every coordinate is a finite integer.
SelectorScaleLayout LayOutSelectorScale(float minValue, float maxValue, float threshold1, float threshold2,
                                        int barLeft, int barWidth, int height, const int labelWidths[3]);

class SelectorIndicator : public wxControl {
 public:
  // `resources` gives the label font's file and is not kept. `background`
  // is shared, not copied. The size is the strip's design size: the rows
  // are measured from its height.
  SelectorIndicator(wxWindow* parent, wxWindowID id, const voltrane::LanguageResources* resources,
                    const wxImage& background, float minValue, float maxValue, float threshold1,
                    float threshold2, const wxPoint& pos, const wxSize& size, long style);
  ~SelectorIndicator() override;

  // Each stores its value; none repaints (see UpdateIndicator).
  void SetFireSelectorMode(int mode) { m_fireSelectorMode = mode; }
  void SetSelectorMode(int mode) { m_selectorMode = mode; }
  // -1 none, 0 left, 1 middle, 2 right segment.
  void SetSelectorPosition(int position) { m_position = position; }
  void SetMinValue(float value) { m_minValue = value; }
  void SetMaxValue(float value) { m_maxValue = value; }
  void SetThreshold1(float value) { m_threshold1 = value; }
  void SetThreshold2(float value) { m_threshold2 = value; }

  // Requests a repaint of the whole control when a value differs from what
  // the last paint drew (floats that are not a number always differ), or
  // when forced.
  void UpdateIndicator(bool force);

  // Recomputes both switching-point columns (control coordinates) and
  // returns the first for 1, the second for 2, and `which` itself otherwise.
  int GetThresholdPixel(int which);

  // Draws the strip as a paint shows it, covering the whole control; the
  // paint handler draws through a buffered device context with it.
  void Render(wxDC& dc);

  int LastDrawnPosition() const { return m_lastPosition; }
  // x of the scale's right end, in control coordinates.
  int ScaleEnd() const { return m_barRight; }

  // The labels' face: bold, 13 pixels high. Registers the shipped
  // interface font file from `resources` (once per process).
  static wxFont LabelFont(const voltrane::LanguageResources* resources);

 private:
  void OnPaint(wxPaintEvent& event);

  wxBitmap m_background;  // converted once; invalid when no picture was given
  wxFont m_font;
  int m_barLeft = 52;
  int m_barWidth = 301;
  int m_barRight = 353;
  float m_minValue = 0.0f, m_lastMinValue = -1.0f;
  float m_maxValue = 0.0f, m_lastMaxValue = -1.0f;
  wxSize m_size;
  int m_position = -1, m_lastPosition = -1;
  int m_fireSelectorMode = 0, m_lastFireSelectorMode = -1;
  // Shown before the first reading sets it: the lever's order of the
  // settings' default (second and third position in order).
  int m_selectorMode = 1, m_lastSelectorMode = -1;
  float m_threshold1 = 0.0f, m_lastThreshold1 = -1.0f;
  float m_threshold2 = 0.0f, m_lastThreshold2 = -1.0f;
  int m_thresholdPixel1 = 90;
  int m_thresholdPixel2 = 200;

  wxDECLARE_EVENT_TABLE();
};
