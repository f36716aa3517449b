// What the skinned sliders share: a borderless owner-drawn wxControl named
// "control" that never takes the focus, reports its construction size as its
// best size, hands key events to its parent, and sends its changes as
// command events (wxEVT_SCROLL_CHANGED, wxEVT_SCROLL_THUMBRELEASE) that
// travel up to the owner's handlers by the control's identifier.
// Mouse handling belongs to each slider; the 300 ms lock after an accepted
// release is measured on an injectable clock. Interface thread only.
#pragma once

#include <wx/control.h>

#include <string>

#include "controls/timed_lock.h"

class wxDC;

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
  SliderControl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style);

  wxSize DoGetBestSize() const override { return m_bestSize; }

  // Paints track and thumbs into a buffer cleared to the parent's colour;
  // false when a picture it needs is missing, and nothing is drawn.
  virtual bool PicturesValid() const = 0;
  virtual void PaintSlider(wxDC& dc) = 0;

  virtual void OnLeftDown(wxMouseEvent& event) = 0;
  virtual void OnLeftUp(wxMouseEvent& event) = 0;
  virtual void OnMotion(wxMouseEvent& event) = 0;
  virtual void OnEnterWindow(wxMouseEvent& event) = 0;
  virtual void OnLeaveWindow(wxMouseEvent& event);

  // Builds the command event and processes it at once through this control's handler.
  void SendCommand(wxEventType type, int number, const std::string& text);
  void ReleaseCaptureIfHeld();
  // The drag goes on outside the control with the button held.
  void CaptureWhileDragging(const wxMouseEvent& event);

  bool m_dragging = false;
  wxSize m_bestSize;
  voltrane::TimedLock m_lock;

 private:
  void OnPaint(wxPaintEvent& event);
  void OnKeyDown(wxKeyEvent& event);
  void OnKeyUp(wxKeyEvent& event);
  void OnMouseCaptureLostEvent(wxMouseCaptureLostEvent& event);
  void ForwardKey(wxKeyEvent& event);

  wxDECLARE_EVENT_TABLE();
};
