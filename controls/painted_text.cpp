#include "controls/painted_text.h"

#include <wx/dcbuffer.h>
#include <wx/graphics.h>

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
  m_graphicsFont = wxGraphicsFont();
  Refresh(false);
}

void PaintedText::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  // An opaque start (a buffered DC's content is undefined), then the
  // picture below this window, then the text.
  dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
  dc.Clear();
  BaseImagePanel::DrawPictureBehind(*this, dc);
  if (m_text.empty()) return;
  // Straight through the graphics context where there is one: the device
  // context would also measure the text after drawing it and make a new
  // font for every paint.
  if (wxGraphicsContext* gc = dc.GetGraphicsContext()) {
    if (m_graphicsFont.IsNull()) m_graphicsFont = gc->CreateFont(GetFont(), GetForegroundColour());
    gc->SetFont(m_graphicsFont);
    gc->DrawText(m_text, 0, 0);
    return;
  }
  dc.SetFont(GetFont());
  dc.SetTextForeground(GetForegroundColour());
  dc.DrawText(m_text, 0, 0);
}

bool PaintedText::SetFont(const wxFont& font) {
  m_graphicsFont = wxGraphicsFont();
  return wxWindow::SetFont(font);
}
