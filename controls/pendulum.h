// The trigger dial of the V3 sensors page: over its background picture a
// glow whose opacity follows the level (as the selector lamp's does), and an
// element turned clockwise by up to 56 degrees as the level goes from 0 to
// 100, drawn at half size. Draws no text. The owner calls Refresh() after
// SetLevel. Presses and releases over it are consumed; motion, enter and
// leave go on to the toolkit. Interface thread only.
#pragma once

#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/image.h>

#include <map>

#include "controls/glow_steps.h"

class wxDC;

// `element` turned clockwise on screen by `degrees` about its point
// (60, 60), whole (the turned picture reaches left of and above the
// unturned one), then halved with bicubic resampling; uncovered pixels are
// transparent. `origin`, when given, is set to where the unturned picture's
// top-left corner lies in the result. An invalid picture comes back as it
// is (origin (0, 0)).
wxImage TurnAndHalveElement(const wxImage& element, float degrees, wxPoint* origin = nullptr);

class Pendulum : public wxControl {
 public:
  // The pictures are shared, not copied; `third` is kept but not drawn, and
  // the four numbers (a scale and two switching points) are kept but play
  // no part in drawing. The size is also the best size.
  Pendulum(wxWindow* parent, wxWindowID id, const wxImage& background, const wxImage& element,
           const wxImage& third, const wxImage& glow, float minValue, float maxValue, float threshold1,
           float threshold2, const wxPoint& pos, const wxSize& size, long style);
  ~Pendulum() override;

  // Stores the level, limited to 0..100 (a value that is not a number gives
  // 0); no repaint. True when the dial drawn at the new level differs from
  // the one drawn at the old (another quarter of a degree or another whole
  // level of the glow): only then does the owner need to repaint it.
  bool SetLevel(float level);
  float Level() const { return m_level; }
  // The constructor's scale, switching points and third picture, kept for
  // the owner.
  float MinValue() const { return m_minValue; }
  float MaxValue() const { return m_maxValue; }
  float Threshold1() const { return m_threshold1; }
  float Threshold2() const { return m_threshold2; }
  const wxImage& ThirdImage() const { return m_thirdImage; }

  // Draws the dial as a paint shows it, covering the whole control. The
  // element is turned to the nearest quarter of a degree (at the tip of the
  // element a tenth of a pixel at most); each of those at most 225 turned
  // pictures is built the first time it is shown and kept, and so is the
  // glow of each whole level.
  void Render(wxDC& dc);

  // How many times Render has built each picture (the costly steps).
  int ElementBuilds() const { return m_elementBuilds; }
  int GlowBuilds() const { return m_glow.Builds(); }

 protected:
  wxSize DoGetBestSize() const override { return m_size; }

 private:
  void OnPaint(wxPaintEvent& event);
  void OnMouseConsumed(wxMouseEvent& event);
  void OnMousePassed(wxMouseEvent& event);

  wxBitmap m_background;  // converted once; invalid when no picture was given
  wxImage m_element;
  wxImage m_thirdImage;
  GlowSteps m_glow;
  struct TurnedElement {
    wxBitmap picture;
    wxPoint origin;  // of the unturned picture, in the turned one
  };
  std::map<int, TurnedElement> m_turnedElements;  // by angle in quarter degrees
  float m_minValue;
  float m_maxValue;
  float m_level = 0.0f;
  wxSize m_size;
  float m_threshold1;
  float m_threshold2;
  int m_elementBuilds = 0;

  wxDECLARE_EVENT_TABLE();
};
