// A line of text that changes often (a running clock, a live reading), drawn by the
// program over the picture of the panel below it. Unlike a toolkit label, a
// new text repaints this small window alone: nothing is measured or laid
// out again. The window keeps the size it was given.
// Interface thread only.
#pragma once

#include <wx/graphics.h>
#include <wx/window.h>

class PaintedText : public wxWindow {
 public:
  PaintedText(wxWindow* parent, wxWindowID id, const wxString& text, const wxColour& colour, const wxPoint& pos,
              const wxSize& size);

  // Each repaints only when the text or the colour differs.
  void SetText(const wxString& text);
  void SetColour(const wxColour& colour);
  const wxString& GetText() const { return m_text; }
  bool AcceptsFocus() const override { return false; }
  bool SetFont(const wxFont& font) override;

 private:
  void OnPaint(wxPaintEvent& event);

  wxString m_text;
  wxGraphicsFont m_graphicsFont;  // the font and colour as the last paint's context made them
};
