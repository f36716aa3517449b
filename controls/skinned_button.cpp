#include "controls/skinned_button.h"

#include <algorithm>

#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/utils.h>

#include "controls/base_image_panel.h"
#include "controls/idle_events.h"
#include "controls/paint_attributes.h"

wxBEGIN_EVENT_TABLE(SkinnedButton, wxControl)
  EVT_PAINT(SkinnedButton::OnPaint)
  EVT_ERASE_BACKGROUND(SkinnedButton::OnEraseBackground)
  EVT_LEFT_DOWN(SkinnedButton::OnLeftDown)
  // The second press of a double click arrives as a double click.
  EVT_LEFT_DCLICK(SkinnedButton::OnLeftDown)
  EVT_LEFT_UP(SkinnedButton::OnLeftUp)
  EVT_MOTION(SkinnedButton::OnMotion)
  EVT_ENTER_WINDOW(SkinnedButton::OnEnter)
  EVT_LEAVE_WINDOW(SkinnedButton::OnLeave)
  EVT_MOUSE_CAPTURE_LOST(SkinnedButton::OnCaptureLost)
  EVT_IDLE(SkinnedButton::OnIdle)
  EVT_SET_FOCUS(SkinnedButton::OnFocus)
  EVT_KILL_FOCUS(SkinnedButton::OnKillFocus)
wxEND_EVENT_TABLE()

SkinnedButton::SkinnedButton() = default;

SkinnedButton::~SkinnedButton() {
  if (HasCapture()) ReleaseMouse();
  WatchWindow(false);
}

bool SkinnedButton::CreateButton(wxWindow* parent, wxWindowID id, const wxBitmap* normal, const wxPoint& pos,
                                 const wxSize& size, long style, const wxValidator& validator,
                                 const wxString& name) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  wxSize windowSize = size;
  if (normal && normal->IsOk()) {
    if (windowSize.x < 0) windowSize.x = normal->GetWidth();
    if (windowSize.y < 0) windowSize.y = normal->GetHeight();
  }
  if (!wxControl::Create(parent, id, pos, windowSize, style | wxBORDER_NONE, validator, name)) return false;
  KeepPaintAttributes(*this);
  return true;
}

const wxBitmap* SkinnedButton::Substitute(const wxSize& size) {
  // Cleared, so that a button without its normal picture shows a defined blank.
  m_substitute = std::make_unique<wxBitmap>(std::max(size.x, 1), std::max(size.y, 1));
  wxMemoryDC dc(*m_substitute);
  dc.SetBackground(*wxBLACK_BRUSH);
  dc.Clear();
  dc.SelectObject(wxNullBitmap);
  return m_substitute.get();
}

void SkinnedButton::OnIdle(wxIdleEvent& event) {
  event.Skip();
  // No leave event reaches a disabled window: a button that opened a
  // wizard or a dialog would keep its pointer-over look behind it, and
  // after it has gone. A window opened over the button's window disables
  // that (a wizard its main window, a modal dialog every other window), so
  // the look goes at the next idle time after the opening, wherever the
  // pointer is. Only a button that believes the pointer over it asks, and
  // only such a button receives idle events at all.
  if (!m_pointerOver) {
    WantIdleEvents(*this, false);
    WatchWindow(false);
    return;
  }
  if (m_held || !IsShownOnScreen()) return;
  if (PointerCounts()) return;
  m_pointerOver = false;
  WantIdleEvents(*this, false);
  WatchWindow(false);
  Refresh();
}

bool SkinnedButton::PointerCounts() const {
  // IsEnabled: this window and every one above it up to its top-level window.
  return IsEnabled() && GetScreenRect().Contains(wxGetMousePosition());
}

void SkinnedButton::WatchPointer() {
  if (!m_pointerOver) return;
  WantIdleEvents(*this);
  WatchWindow(true);
}

void SkinnedButton::WatchWindow(bool watch) {
  if (watch == m_watchingWindow) return;
  wxWindow* top = wxGetTopLevelParent(this);
  if (!top) return;
  m_watchingWindow = watch;
  if (watch) {
    top->Bind(wxEVT_ACTIVATE, &SkinnedButton::OnWindowActivate, this);
  } else {
    top->Unbind(wxEVT_ACTIVATE, &SkinnedButton::OnWindowActivate, this);
  }
}

void SkinnedButton::OnWindowActivate(wxActivateEvent& event) {
  event.Skip();
  // A window opened over this one (a modal question holds the pointer in
  // its grab: no leave comes) or the pointer went on to another window.
  if (event.GetActive() || !m_pointerOver || m_held) return;
  m_pointerOver = false;
  Refresh();
}

wxSize SkinnedButton::DoGetBestSize() const {
  if (m_roles.label && m_roles.label->IsOk()) return m_roles.label->GetSize();
  return wxSize(1, 1);
}

void SkinnedButton::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  // The button's own window covers the page: the page's picture goes under
  // the button's, whose rounded corners and margins are transparent.
  if (!BaseImagePanel::DrawPictureBehind(*this, dc)) {
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
  }
  const wxBitmap* picture = ShownPicture();
  if (picture && picture->IsOk()) dc.DrawBitmap(*picture, 0, 0, true);
}

void SkinnedButton::OnEraseBackground(wxEraseEvent&) {
  // Painting covers the whole button.
}

void SkinnedButton::OnLeftDown(wxMouseEvent&) {
  if (m_held) return;
  m_held = true;
  m_heldInside = true;
  m_pointerOver = true;
  WatchPointer();
  if (!HasCapture()) CaptureMouse();
  Refresh();
}

void SkinnedButton::OnLeftUp(wxMouseEvent& event) {
  if (!m_held) return;
  const bool inside = GetClientRect().Contains(event.GetPosition());
  EndHold();
  if (!inside) return;
  SendClick();
  // A handler that showed a modal dialog kept the pointer's leaving from
  // this button: without this the hover look would stay.
  const bool over = PointerCounts();
  if (over != m_pointerOver) {
    m_pointerOver = over;
    WatchPointer();
    Refresh();
  }
}

void SkinnedButton::SendClick() {
  wxCommandEvent click(wxEVT_BUTTON, GetId());
  click.SetEventObject(this);
  HandleWindowEvent(click);
}

void SkinnedButton::SetKeyboardFocusable(bool focusable) { m_focusable = focusable; }

bool SkinnedButton::TakesKeyboardFocus() const {
  return m_focusable && IsShownOnScreen() && IsEnabled() && ActiveForKeyboard();
}

void SkinnedButton::PressByKey() {
  if (m_held) return;  // a mouse press is under way: its release decides
  SendClick();
}

void SkinnedButton::OnFocus(wxFocusEvent& event) {
  event.Skip();
  if (m_focused) return;
  m_focused = true;
  Refresh();
}

void SkinnedButton::OnKillFocus(wxFocusEvent& event) {
  event.Skip();
  SetCanFocus(false);
  if (!m_focused) return;
  m_focused = false;
  Refresh();
}

void SkinnedButton::OnMotion(wxMouseEvent& event) {
  const bool inside = GetClientRect().Contains(event.GetPosition());
  const bool heldInside = m_held && inside;
  if (inside == m_pointerOver && heldInside == m_heldInside) return;
  m_pointerOver = inside;
  m_heldInside = heldInside;
  WatchPointer();
  Refresh();
}

void SkinnedButton::OnEnter(wxMouseEvent&) {
  if (m_held) return;  // OnMotion follows the pointer during a press
  m_pointerOver = true;
  WatchPointer();
  Refresh();
}

void SkinnedButton::OnLeave(wxMouseEvent&) {
  if (m_held) return;
  m_pointerOver = false;
  Refresh();
}

void SkinnedButton::OnCaptureLost(wxMouseCaptureLostEvent&) {
  // Someone else took the mouse (a dialog opened): the press ends without a click.
  m_held = false;
  m_heldInside = false;
  m_pointerOver = false;
  Refresh();
}

void SkinnedButton::EndHold() {
  m_held = false;
  m_heldInside = false;
  if (HasCapture()) ReleaseMouse();
  Refresh();
}
