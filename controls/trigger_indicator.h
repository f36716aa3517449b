// The trigger strip of the V3 sensors page: over the trigger scale's
// picture it names what the trigger does along its travel, "FIRE" above the
// point of a one-stage trigger, or the fire modes of the two stages above
// their points. With highlighting on, the reached stage's label is white
// and the others grey; with it off all labels are dark grey. Nothing
// repaints by itself: owners call Refresh() after changing it.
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

// Where a trigger reading `value` sits on the indicator's scale, in pixels
// from the scale's start (0 to 301 for readings from `low` to `high`): the
// square-root curve that gives the low end of the range more of the track,
// trunc((sqrt((value - low) / (high - low) * 1.25 + 0.015625) - 0.125) * 301).
// A reading below `low` gives 0, and so does a range without width or with
// `high` below `low`.
int TriggerPointPixel(int value, int low, int high);

// The labels of the first and second stage of a two-stage trigger for a
// fire-selector mode (setting 0); a one-stage trigger shows "FIRE".
struct TriggerStageLabels {
  const char* first;
  const char* second;
};
TriggerStageLabels TriggerStageLabelsFor(int fireSelectorMode);

// A trigger point as the setters store it: truncated toward zero through a
// signed 64-bit integer, whose low 32 bits are kept. A value that is not a
// number, or lies outside the 64-bit range, stores 0.
int TriggerPointFromFloat(float value);

// Rows and columns of the labels for a strip of height `height`, scale
// start `barLeft`, the three points and the labels' widths ("FIRE", first
// stage, second stage). Coordinates are limited to the X11 range.
struct TriggerLabelLayout {
  int fireX = 0, fireY = 0;
  int firstX = 0, firstY = 0;
  int secondX = 0, secondY = 0;  // on row 8 when the first label leaves no room
};
TriggerLabelLayout LayOutTriggerLabels(int barLeft, int height, int point1, int point2, int point3,
                                       const int labelWidths[3]);

class TriggerIndicator : public wxControl {
 public:
  // `resources` gives the label font's file and is not kept. `background`
  // is shared, not copied. Points are pixels from the scale's start.
  TriggerIndicator(wxWindow* parent, wxWindowID id, const voltrane::LanguageResources* resources,
                   const wxImage& background, unsigned char fireSelectorMode, unsigned char triggerMode,
                   unsigned char selectorMode, int point1, int point2, int point3, const wxPoint& pos,
                   const wxSize& size, long style);
  ~TriggerIndicator() override;

  // Each stores its value; none repaints.
  void SetFireSelectorMode(int mode) { m_fireSelectorMode = mode; }
  // 0 one stage, any other value two stages.
  void SetTriggerMode(int mode) { m_triggerMode = mode; }
  // Kept for the owner; it changes nothing on screen.
  void SetSelectorMode(int mode) { m_selectorMode = mode; }
  // 0 none, 1 first, 2 second stage reached.
  void SetStage(int stage) { m_stage = stage; }
  int Stage() const { return m_stage; }
  void SetActive(bool active) { m_active = active; }
  void SetTriggerPoint1(float point) { m_triggerPoint1 = TriggerPointFromFloat(point); }
  void SetTriggerPoint2(float point) { m_triggerPoint2 = TriggerPointFromFloat(point); }
  void SetTriggerPoint3(float point) { m_triggerPoint3 = TriggerPointFromFloat(point); }

  // The column (control coordinates) of a point, never right of the
  // scale's end: kind 1 the one-stage point; kind 2 with which 1 or 2 the
  // first or second two-stage point; -1 for anything else.
  int GetMarkerPixel(int kind, int which) const;

  // Draws the strip as a paint shows it, covering the whole control.
  void Render(wxDC& dc);

 private:
  void OnPaint(wxPaintEvent& event);

  wxBitmap m_background;  // converted once; invalid when no picture was given
  wxFont m_font;
  int m_barLeft = 53;
  int m_barWidth = 301;
  int m_triggerPoint1 = 0;
  int m_triggerPoint2 = 0;
  int m_triggerPoint3 = 0;
  wxSize m_size;
  bool m_active = false;
  int m_stage = 0;
  int m_selectorMode = 0;
  int m_triggerMode = 0;
  int m_fireSelectorMode = 0;

  wxDECLARE_EVENT_TABLE();
};
