/*
 * Turns mouse events into one drag gesture and leaves the slider-specific parts to the derived
 * class. A press picks a thumb through GrabAt and applies its position through ApplyPointer,
 * motion applies further positions, and the release applies the last one before ConfirmRelease.
 * m_dragging joins these handlers, and m_lock makes them ignore positions for a while after an
 * accepted release. Painting checks PicturesValid, clears to the parent's colour and then calls
 * PaintSlider.
 */
#include "controls/slider_control.h"

#include "controls/paint_attributes.h"

#include <wx/bitmap.h>
#include <wx/dcbuffer.h>
#include <wx/image.h>

#include "platform/clock.h"
#include "platform/trace.h"

wxBEGIN_EVENT_TABLE(SliderControl, wxControl)
  EVT_PAINT(SliderControl::OnPaint)
  EVT_KEY_DOWN(SliderControl::OnKeyDown)
  EVT_KEY_UP(SliderControl::OnKeyUp)
  EVT_LEFT_UP(SliderControl::OnLeftUp)
  EVT_MOTION(SliderControl::OnMotion)
  EVT_LEFT_DOWN(SliderControl::OnLeftDown)
  EVT_LEAVE_WINDOW(SliderControl::OnLeaveWindow)
  EVT_ENTER_WINDOW(SliderControl::OnEnterWindow)
  EVT_MOUSE_CAPTURE_LOST(SliderControl::OnMouseCaptureLostEvent)
wxEND_EVENT_TABLE()

SliderControl::SliderControl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                             bool releaseLock)
    : m_bestSize(size), m_lock(voltrane::SteadyClock(), kReleaseLockMs), m_releaseLock(releaseLock) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  wxControl::Create(parent, id, pos, size, style | wxBORDER_NONE, wxDefaultValidator, "control");
  KeepPaintAttributes(*this);
}

SliderControl::~SliderControl() = default;

void SliderControl::OnPaint(wxPaintEvent& event) {
  // Checked before the buffered DC exists, because its destructor copies the buffer to the window
  // even when Render has drawn nothing.
  if (!PicturesValid()) {
    event.Skip();
    return;
  }
  wxBufferedPaintDC dc(this);
  Render(dc);
}

bool SliderControl::Render(wxDC& dc) {
  if (!PicturesValid()) return false;
  // A paint buffer starts undefined; pictures with transparent parts need a ground.
  const wxColour ground = GetParent() ? GetParent()->GetBackgroundColour() : *wxBLACK;
  dc.SetBackground(wxBrush(ground));
  dc.Clear();
  PaintSlider(dc);
  return true;
}

void SliderControl::OnKeyDown(wxKeyEvent& event) { ForwardKey(event); }
void SliderControl::OnKeyUp(wxKeyEvent& event) { ForwardKey(event); }

// Key events do not climb to the parent by themselves as command events do, so the parent's
// handler is called directly. Skip(false) then undoes a Skip made there, which would let this
// control process the key as well.
void SliderControl::ForwardKey(wxKeyEvent& event) {
  if (GetParent()) GetParent()->GetEventHandler()->ProcessEvent(event);
  event.Skip(false);
}

void SliderControl::OnLeftDown(wxMouseEvent& event) {
  if (!TakesMouse()) return;
  m_dragging = true;
  if (event.GetX() < 0 || event.GetY() < 0) {
    ReleaseCaptureIfHeld();
    m_dragging = false;
    return;
  }
  GrabAt(event.GetX());
  // A press during the lock still starts a drag, so the first motion after the lock has run out
  // applies its position.
  if (!m_lock.IsRunning()) ApplyPointer(event.GetX());
  event.Skip();
}

void SliderControl::OnMotion(wxMouseEvent& event) {
  if (!TakesMouse()) return;
  if (m_dragging && !m_lock.IsRunning()) ApplyPointer(event.GetX());
  if (HasCapture()) event.Skip();
}

void SliderControl::OnLeftUp(wxMouseEvent& event) {
  if (!TakesMouse()) return;
  if (!m_dragging) {
    event.Skip();
    return;
  }
  m_dragging = false;
  // Without the release lock m_lock is never started.
  if (!m_lock.IsRunning()) {
    // Started before the events go out, so a handler that runs meanwhile already finds the lock
    // closed: a release at 1000 ms blocks positions until 1300 ms. A release inside that time ends
    // the drag without applying or confirming anything.
    if (m_releaseLock) m_lock.Start();
    ApplyPointer(event.GetX());
    ConfirmRelease();
  }
  ReleaseCaptureIfHeld();
  Refresh();
  event.Skip();
}

void SliderControl::OnEnterWindow(wxMouseEvent& event) {
  if (!TakesMouse()) return;
  if (event.LeftIsDown() && !m_dragging) {
    GrabAt(event.GetX());
    m_dragging = true;
  }
  event.Skip();
}

void SliderControl::OnLeaveWindow(wxMouseEvent& event) {
  if (!TakesMouse()) return;
  // The drag goes on outside the control with the button held.
  if (m_dragging && event.LeftIsDown() && !HasCapture()) CaptureMouse();
  event.Skip();
}

void SliderControl::OnMouseCaptureLostEvent(wxMouseCaptureLostEvent&) {
  voltrane::Trace("\n\nOnMouseCaptureLostEvent\n\n");
  // Another window took the pointer (a modal dialog, a grab): the release
  // will never come here, so the drag ends now.
  m_dragging = false;
}

wxImage SliderControl::ImageOf(const wxBitmap& bitmap) {
  return bitmap.IsOk() ? bitmap.ConvertToImage() : wxImage();
}

void SliderControl::SendCommand(wxEventType type, int number, const std::string& text) {
  wxCommandEvent event(type, GetId());
  event.SetEventObject(this);
  event.SetInt(number);
  event.SetString(wxString::FromUTF8(text));
  GetEventHandler()->ProcessEvent(event);
}

void SliderControl::ReleaseCaptureIfHeld() {
  if (HasCapture()) ReleaseMouse();
}
