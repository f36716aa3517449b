// The selector lamp of the V3 sensors page: a glow picture laid over a
// background picture, its opacity scaled by a level from 0 (invisible) to
// 100 (as drawn). Draws no text. Presses and releases over it are consumed;
// motion, enter and leave go on to the toolkit. Interface thread only.
#pragma once

#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/image.h>

class wxDC;

// A copy of `glow` whose every alpha a other than 0 becomes the low 8 bits
// of trunc(a * level / 100) (so 50 turns 255 into 127); the original keeps
// its pixels. A picture without an alpha channel counts as opaque (or as
// its mask says); one that is not valid comes back as it is. A level that
// is not a number counts as 0.
wxImage ScaleGlow(const wxImage& glow, float level);

class SelectorLed : public wxControl {
 public:
  // The pictures are shared, not copied. `level` is limited to 0..100 like SetLevel's.
  SelectorLed(wxWindow* parent, wxWindowID id, const wxImage& background, const wxImage& glow, float level,
              const wxPoint& pos, const wxSize& size, long style);
  ~SelectorLed() override;

  // Stores the level, limited to 0..100 (a value that is not a number
  // gives 0), and requests a repaint when it differs from the level last
  // drawn.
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
  wxImage m_glow;
  wxBitmap m_glowBitmap;  // the glow at m_lastLevel
  float m_level = 0.0f;
  float m_lastLevel = -1.0f;

  wxDECLARE_EVENT_TABLE();
};
