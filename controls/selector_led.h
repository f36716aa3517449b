// The selector lamp of the V3 sensors page: a glow picture laid over a
// background picture, its opacity scaled by a level from 0 (invisible) to
// 100 (as drawn). Draws no text. Presses and releases over it are consumed;
// motion, enter and leave go on to the toolkit. Interface thread only.
#pragma once

#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/image.h>

#include "controls/glow_steps.h"

class wxDC;

class SelectorLed : public wxControl {
 public:
  // The pictures are shared, not copied. `level` is limited to 0..100 like SetLevel's.
  SelectorLed(wxWindow* parent, wxWindowID id, const wxImage& background, const wxImage& glow, float level,
              const wxPoint& pos, const wxSize& size, long style);
  ~SelectorLed() override;

  // Stores the level, limited to 0..100 (a value that is not a number
  // gives 0), and requests a repaint when its whole part differs from the
  // level last drawn: the glow is drawn at whole levels.
  void SetLevel(float level);
  float Level() const { return m_level; }
  float LastDrawnLevel() const { return m_lastLevel; }

  // Draws the lamp as a paint shows it, covering the whole control.
  void Render(wxDC& dc);

 private:
  void OnPaint(wxPaintEvent& event);
  void OnMouseConsumed(wxMouseEvent& event);
  void OnMousePassed(wxMouseEvent& event);

  wxBitmap m_background;  // converted once; invalid when no picture was given
  GlowSteps m_glow;
  float m_level = 0.0f;
  float m_lastLevel = -1.0f;

  wxDECLARE_EVENT_TABLE();
};
