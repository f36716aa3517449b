/*
 * Turns mouse and key presses into button events and shows the matching picture. The mouse
 * handlers track a press in m_pressed and hold the capture from press to release; a release inside
 * ends in Click, and so does PressByKey. Click is the one place that sends the event, so both ways
 * in share its time filter. SetLook changes the look and asks for a repaint, and Render later
 * picks the picture through PictureFor.
 */
#include "controls/dialog_button.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <algorithm>

#include "controls/colours.h"
#include "controls/paint_attributes.h"
#include "core/app_constants.h"
#include "core/language_resources.h"
#include "platform/clock.h"

namespace {

wxBitmap LoadState(const voltrane::LanguageResources& resources, voltrane::ImageState state,
                   const std::string& folder, const std::string& name) {
  wxLogNull quiet;  // a missing or broken picture is not worth a message
  wxBitmap bitmap;
  // Failure is reported as an invalid bitmap, which the constructor and PictureFor test for.
  if (!bitmap.LoadFile(wxString::FromUTF8(resources.ImageStatePath(state, folder, name)), wxBITMAP_TYPE_PNG)) {
    return wxBitmap();
  }
  return bitmap.IsOk() ? bitmap : wxBitmap();
}

// The stand-in for a missing normal picture: defined pixels, never a fresh
// bitmap's undefined content.
wxBitmap PlainPicture(const wxSize& size) {
  // At least one pixel each way, since a bitmap of zero size would not be valid.
  wxBitmap bitmap(std::max(size.x, 1), std::max(size.y, 1));
  wxMemoryDC dc(bitmap);
  dc.SetBackground(wxBrush(ToColour(voltrane::ColourDarkGrey)));
  dc.Clear();
  // The bitmap is taken out of the dc before it is returned, as it must not be used elsewhere
  // while still selected.
  dc.SelectObject(wxNullBitmap);
  return bitmap;
}

}  // namespace

DialogButton::DialogButton(wxWindow* parent, wxWindowID id, const voltrane::LanguageResources& resources,
                           const std::string& folder, const std::string& name, const wxPoint& pos,
                           const wxSize& size, const wxString& windowName)
    : m_clickFilter(voltrane::SteadyClock(), kClickFilterMs) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Create(parent, id, pos, size, wxBORDER_NONE, windowName);
  KeepPaintAttributes(*this);
  m_bmpNormal = LoadState(resources, voltrane::E_ImageState_Normal, folder, name);
  m_bmpRollover = LoadState(resources, voltrane::E_ImageState_Rollover, folder, name);
  m_bmpClicked = LoadState(resources, voltrane::E_ImageState_Clicked, folder, name);
  if (!m_bmpNormal.IsOk()) m_bmpNormal = PlainPicture(size);

  Bind(wxEVT_PAINT, &DialogButton::OnPaint, this);
  Bind(wxEVT_LEFT_DOWN, &DialogButton::OnLeftDown, this);
  // The second press of a fast pair arrives as a double click instead of a button down; without
  // this binding it would not count as a press.
  Bind(wxEVT_LEFT_DCLICK, &DialogButton::OnLeftDown, this);
  Bind(wxEVT_LEFT_UP, &DialogButton::OnLeftUp, this);
  Bind(wxEVT_ENTER_WINDOW, &DialogButton::OnEnter, this);
  Bind(wxEVT_LEAVE_WINDOW, &DialogButton::OnLeave, this);
  Bind(wxEVT_MOUSE_CAPTURE_LOST, &DialogButton::OnCaptureLost, this);
  Bind(wxEVT_SET_FOCUS, &DialogButton::OnFocus, this);
  Bind(wxEVT_KILL_FOCUS, &DialogButton::OnKillFocus, this);
  SetCanFocus(false);
}

DialogButton::~DialogButton() {
  // A window must not be destroyed while it still holds the mouse capture.
  if (HasCapture()) ReleaseMouse();
}

// Falls back to the normal picture, which the constructor guarantees by putting a plain one in
// place of a missing file.
const wxBitmap& DialogButton::PictureFor(Look look) const {
  if (look == Look::Pressed && m_bmpClicked.IsOk()) return m_bmpClicked;
  if (look == Look::Rollover && m_bmpRollover.IsOk()) return m_bmpRollover;
  return m_bmpNormal;
}

void DialogButton::Render(wxDC& dc) const {
  const wxSize size = GetClientSize();
  dc.SetBackground(wxBrush(ToColour(voltrane::ColourDarkGrey)));
  dc.Clear();
  dc.SetClippingRegion(wxPoint(0, 0), size);
  dc.DrawBitmap(PictureFor(m_look), 0, 0, true);
  dc.DestroyClippingRegion();
}

void DialogButton::SetLook(Look look) {
  if (look == m_look) return;
  m_look = look;
  Refresh(false);
}

void DialogButton::OnPaint(wxPaintEvent&) {
  wxBufferedPaintDC dc(this);
  Render(dc);
}

void DialogButton::OnLeftDown(wxMouseEvent&) {
  m_pressed = true;
  // Keeps the release for this button even when it happens outside.
  if (!HasCapture()) CaptureMouse();
  SetLook(Look::Pressed);
}

void DialogButton::OnLeftUp(wxMouseEvent& event) {
  if (HasCapture()) ReleaseMouse();
  // A release without a press of its own, for instance after the capture was lost, does nothing.
  if (!m_pressed) return;
  m_pressed = false;
  const bool inside = wxRect(GetClientSize()).Contains(event.GetPosition());
  // The capture, the flag and the look are all settled before Click, because the event's handler
  // runs inside that call and may end the dialog.
  SetLook(inside ? Look::Rollover : RestingLook());
  if (!inside) return;
  Click();
}

void DialogButton::Click() {
  if (m_clickFilter.IsRunning()) return;
  // Started before the event is sent, so that the time is counted from the click and not from the
  // end of its handler. With clicks at 0, 200 and 300 ms, the second is dropped without restarting
  // the filter and the third passes.
  m_clickFilter.Start();
  wxCommandEvent click(wxEVT_BUTTON, GetId());
  click.SetEventObject(this);
  GetEventHandler()->ProcessEvent(click);
}

void DialogButton::SetKeyboardFocusable(bool focusable) { m_focusable = focusable; }

void DialogButton::PressByKey() {
  if (m_pressed) return;  // a mouse press is under way: its release decides
  Click();
}

// Dragging a held press out and back in shows the pressed look again, since leaving does not clear
// m_pressed.
void DialogButton::OnEnter(wxMouseEvent&) { SetLook(m_pressed ? Look::Pressed : Look::Rollover); }

void DialogButton::OnLeave(wxMouseEvent&) { SetLook(RestingLook()); }

void DialogButton::OnCaptureLost(wxMouseCaptureLostEvent&) {
  // The pointer went elsewhere (a modal loop, a grab): the press is over.
  m_pressed = false;
  SetLook(RestingLook());
}

void DialogButton::OnFocus(wxFocusEvent& event) {
  event.Skip();
  m_focused = true;
  // Only the normal look changes: a button being pressed keeps its pressed look when it gains the
  // focus.
  if (m_look == Look::Normal) SetLook(Look::Rollover);
}

void DialogButton::OnKillFocus(wxFocusEvent& event) {
  event.Skip();
  SetCanFocus(false);
  m_focused = false;
  // Still under the pointer: the pointer's look stays.
  if (m_look == Look::Rollover && !GetScreenRect().Contains(wxGetMousePosition())) SetLook(Look::Normal);
}
