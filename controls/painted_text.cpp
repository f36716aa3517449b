#include "controls/painted_text.h"

#include <wx/dcbuffer.h>

#include "controls/base_image_panel.h"
#include "controls/paint_attributes.h"

PaintedText::PaintedText(wxWindow* parent, wxWindowID id, const wxString& text, const wxColour& colour,
                         const wxPoint& pos, const wxSize& size)
    : m_text(text) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Create(parent, id, pos, size, wxBORDER_NONE, "staticText");
  SetForegroundColour(colour);
  SetFont(parent->GetFont());
  KeepPaintAttributes(*this);
  Bind(wxEVT_PAINT, &PaintedText::OnPaint, this);
}

void PaintedText::SetText(const wxString& text) {
  if (text == m_text) return;
  m_text = text;
  Refresh(false);
}

void PaintedText::SetColour(const wxColour& colour) {
  if (colour == GetForegroundColour()) return;
  SetForegroundColour(colour);
  Refresh(false);
}

void PaintedText::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  // An opaque start (a buffered DC's content is undefined), then the
  // picture below this window, then the text.
  dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
  dc.Clear();
  BaseImagePanel::DrawPictureBehind(*this, dc);
  dc.SetFont(GetFont());
  dc.SetTextForeground(GetForegroundColour());
  dc.DrawText(m_text, 0, 0);
}
