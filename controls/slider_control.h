// What the skinned sliders share: a borderless owner-drawn wxControl named
// "control" that never takes the focus, reports its construction size as its
// best size, hands key events to its parent, and sends its changes as
// command events (wxEVT_SCROLL_CHANGED, wxEVT_SCROLL_THUMBRELEASE) that
// travel up to the owner's handlers by the control's identifier.
// The mouse gesture is shared as well: a press inside starts a drag, every
// pointer position of the drag is applied, the release applies the last one
// and confirms it; a slider that uses the release lock ignores the pointer
// for 300 ms after an accepted release (measured on an injectable clock).
// Each slider maps positions to values and sends the events.
// Interface thread only.
#pragma once

#include <wx/control.h>

#include <string>

#include "controls/timed_lock.h"

class wxBitmap;
class wxDC;
class wxImage;

namespace voltrane {
class Clock;
}

class SliderControl : public wxControl {
 public:
  ~SliderControl() override;

  bool AcceptsFocus() const override { return false; }
  bool AcceptsFocusFromKeyboard() const override { return false; }

  // Measures the release lock on `clock` (tests); the steady clock by default.
  void SetClock(voltrane::Clock& clock) { m_lock.SetClock(clock); }
  bool IsDragging() const { return m_dragging; }
  // Paints what a paint would show onto `dc` at (0, 0); false, and nothing
  // drawn, when a picture it needs is missing.
  bool Render(wxDC& dc);

  static constexpr unsigned kReleaseLockMs = 300;

 protected:
  // `releaseLock`: an accepted release starts the lock (m_lock).
  SliderControl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                bool releaseLock);

  wxSize DoGetBestSize() const override { return m_bestSize; }

  // Paints track and thumbs into a buffer cleared to the parent's colour;
  // false when a picture it needs is missing, and nothing is drawn.
  virtual bool PicturesValid() const = 0;
  virtual void PaintSlider(wxDC& dc) = 0;

  // The slider's own mouse gate (its shown enabled state): while false
  // the control ignores the mouse, the events go on to no other handler.
  virtual bool TakesMouse() const { return true; }
  // Picks what the drag moves, at a press or at an entry with the button
  // held (the dual sliders: the nearer thumb).
  virtual void GrabAt(int /*x*/) {}
  // Applies the pointer's x in client pixels and sends wxEVT_SCROLL_CHANGED.
  virtual void ApplyPointer(int x) = 0;
  // After the release's own ApplyPointer: confirms and sends
  // wxEVT_SCROLL_THUMBRELEASE.
  virtual void ConfirmRelease() = 0;

  // A bitmap's picture for SetImages; an invalid bitmap gives an invalid image.
  static wxImage ImageOf(const wxBitmap& bitmap);
  // Builds the command event and processes it at once through this control's handler.
  void SendCommand(wxEventType type, int number, const std::string& text);

  bool m_dragging = false;
  wxSize m_bestSize;
  voltrane::TimedLock m_lock;

 private:
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnEnterWindow(wxMouseEvent& event);
  void OnLeaveWindow(wxMouseEvent& event);
  void ReleaseCaptureIfHeld();
  void OnPaint(wxPaintEvent& event);
  void OnKeyDown(wxKeyEvent& event);
  void OnKeyUp(wxKeyEvent& event);
  void OnMouseCaptureLostEvent(wxMouseCaptureLostEvent& event);
  void ForwardKey(wxKeyEvent& event);

  bool m_releaseLock;

  wxDECLARE_EVENT_TABLE();
};
