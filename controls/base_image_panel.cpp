/*
 * Paints one borrowed bitmap as a panel's background and lends parts of it to child windows.
 * OnPaint goes through DrawContent, while DrawPictureBehind and PictureBehind start from a child
 * and climb its parents to the panel whose picture lies under it. All of them read m_bitmap at the
 * time of the call and test it with IsOk, so a missing or invalid picture is simply not drawn.
 */
#include "controls/base_image_panel.h"

#include <algorithm>

#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>

#include "controls/paint_attributes.h"

wxIMPLEMENT_DYNAMIC_CLASS(BaseImagePanel, wxPanel);

wxBEGIN_EVENT_TABLE(BaseImagePanel, wxPanel)
  EVT_PAINT(BaseImagePanel::OnPaint)
  EVT_ERASE_BACKGROUND(BaseImagePanel::OnEraseBackground)
wxEND_EVENT_TABLE()

BaseImagePanel::BaseImagePanel() = default;

BaseImagePanel::BaseImagePanel(wxWindow* parent, wxWindowID id, const wxBitmap* bitmap, const wxPoint& pos,
                               const wxSize& size, long style) {
  Create(parent, id, bitmap, pos, size, style);
}

BaseImagePanel::~BaseImagePanel() = default;

bool BaseImagePanel::Create(wxWindow* parent, wxWindowID id, const wxBitmap* bitmap, const wxPoint& pos,
                            const wxSize& size, long style) {
  // The picture is the background: the toolkit must not paint one first.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  const bool created = wxPanel::Create(parent, id, pos, size, style, "panel");
  if (created) KeepPaintAttributes(*this);
  m_bitmap = bitmap;
  Layout();
  return created;
}

void BaseImagePanel::DrawContent(wxDC& dc) const {
  // An invalid picture counts as none: drawing one makes the toolkit assert.
  if (m_bitmap && m_bitmap->IsOk()) dc.DrawBitmap(*m_bitmap, 0, 0, false);
}

bool BaseImagePanel::DrawPictureBehind(const wxWindow& child, wxDC& dc) {
  // The offset is the child's corner measured in the parent under test. A child at (10, 5) in a
  // plain panel at (30, 20) gives (40, 25) one parent further up, whose picture is then drawn at
  // (-40, -25).
  wxPoint offset = child.GetPosition();
  for (const wxWindow* parent = child.GetParent(); parent && !parent->IsTopLevel();
       parent = parent->GetParent()) {
    if (const auto* panel = dynamic_cast<const BaseImagePanel*>(parent)) {
      if (panel->m_bitmap && panel->m_bitmap->IsOk()) {
        dc.DrawBitmap(*panel->m_bitmap, -offset.x, -offset.y, false);
        return true;
      }
    }
    offset += parent->GetPosition();
  }
  return false;
}

wxBitmap BaseImagePanel::PictureBehind(const wxWindow& child, const wxBitmap* over) {
  const wxSize size = child.GetSize();
  // A bitmap of zero width or height is invalid, so a collapsed child still gets one pixel.
  wxBitmap picture(std::max(size.x, 1), std::max(size.y, 1), 24);
  wxMemoryDC dc(picture);
  dc.SetBackground(*wxBLACK_BRUSH);
  dc.Clear();
  DrawPictureBehind(child, dc);
  if (over && over->IsOk()) dc.DrawBitmap(*over, 0, 0, true);
  // The bitmap must leave the DC before it is handed out: a selected one cannot be freely used
  // elsewhere.
  dc.SelectObject(wxNullBitmap);
  return picture;
}

bool BaseImagePanel::SendIdleEvents(wxIdleEvent& event) {
  if (!IsShown()) return false;
  return wxCustomBackgroundWindow<wxPanel>::SendIdleEvents(event);
}

void BaseImagePanel::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  DrawContent(dc);
}

void BaseImagePanel::OnEraseBackground(wxEraseEvent&) {
  // The picture covers the panel; erasing first would only flicker.
}
