// The picture button of the common dialogs: an owner-drawn window showing
// its "_n", "_ro" or "_c" picture (mouse away, over, pressed) from
// <folder>/<name><suffix>.png of the user's language. A picture that is
// missing or does not decode counts as absent: without "_ro" or "_c" the
// normal picture stands in, and without "_n" the button is a plain dark
// rectangle of its size.
// A release inside the button after a press on it sends wxEVT_BUTTON with
// the button's identifier (processed at once, so it travels up to the
// dialog), unless it comes within 250 ms of the last click that passed: a
// quick double click counts once. The button takes the keyboard focus
// (Tab, see KeyboardNavigation) unless told not to; focused, it shows its
// "_ro" look, and Space or Enter press it as a click does, through the same
// filter. Interface thread only.
#pragma once

#include <wx/bitmap.h>
#include <wx/window.h>

#include <string>

#include "controls/keyboard_button.h"
#include "controls/timed_lock.h"

class wxDC;

namespace voltrane {
class Clock;
class LanguageResources;
}  // namespace voltrane

class DialogButton : public wxWindow, public KeyboardButton {
 public:
  enum class Look { Normal, Rollover, Pressed };

  DialogButton(wxWindow* parent, wxWindowID id, const voltrane::LanguageResources& resources,
               const std::string& folder, const std::string& name, const wxPoint& pos, const wxSize& size,
               const wxString& windowName);
  ~DialogButton() override;

  bool AcceptsFocus() const override { return m_focusable; }
  bool AcceptsFocusFromKeyboard() const override { return m_focusable; }
  // The close glyph of a title band stays out of the keyboard's way.
  void SetKeyboardFocusable(bool focusable) override;
  bool TakesKeyboardFocus() const override { return m_focusable && IsShownOnScreen() && IsEnabled(); }
  void PressByKey() override;

  // Measures the click filter on `clock` (tests); the steady clock by default.
  void SetClock(voltrane::Clock& clock) { m_clickFilter.SetClock(clock); }
  Look GetLook() const { return m_look; }
  // Draws the picture of the current look at (0, 0) of `dc`.
  void Render(wxDC& dc) const;

  static constexpr unsigned kClickFilterMs = 250;

 private:
  const wxBitmap& PictureFor(Look look) const;
  void SetLook(Look look);
  void OnPaint(wxPaintEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnEnter(wxMouseEvent& event);
  void OnLeave(wxMouseEvent& event);
  void OnCaptureLost(wxMouseCaptureLostEvent& event);
  void OnFocus(wxFocusEvent& event);
  void OnKillFocus(wxFocusEvent& event);
  void Click();
  // The look while neither pressed nor under the pointer.
  Look RestingLook() const { return m_focused ? Look::Rollover : Look::Normal; }

  wxBitmap m_bmpNormal;
  wxBitmap m_bmpRollover;
  wxBitmap m_bmpClicked;
  Look m_look = Look::Normal;
  bool m_pressed = false;
  bool m_focusable = true;
  bool m_focused = false;
  voltrane::TimedLock m_clickFilter;
};
