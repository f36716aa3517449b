// The owner-drawn window under BtmpButton and ToggleBtmpButton. It paints
// the picture of its current role (ButtonRoles: label, pointer over,
// pressed) over the part of the page's picture that lies under it (black
// where there is none), follows the pointer itself, and on a left-button release inside
// the button, after a press inside it, sends wxEVT_BUTTON with its
// identifier to itself; the derived class's own wxEVT_BUTTON entry then
// decides (its click filter, its active flag) whether the event travels on
// to the owner. A drag ends when the capture is lost; no click follows.
// While the window is disabled (a wizard or a dialog opened over it holds
// the main screen) no leave event comes; the pointer-over look is then
// dropped at the next idle time, as soon as the button finds its window
// disabled or the pointer elsewhere (only a button that believes the
// pointer over it asks for idle events). A window opened over the button
// takes the pointer from it as a leave does: when the button's top-level
// window loses the keyboard to it (a modal question's grab keeps the leave
// away too), the look goes.
// It takes no keyboard focus unless made focusable (the dialogs and the
// secondary windows do; the main screen does not): a focused button shows
// its pointer-over look, and Space or Enter there (KeyboardNavigation)
// press it as a click does. Interface thread only.
#pragma once

#include <memory>

#include <wx/control.h>

#include "controls/button_roles.h"
#include "controls/click_filter.h"
#include "controls/keyboard_button.h"

namespace voltrane {
class Clock;
}

class SkinnedButton : public wxControl, public KeyboardButton {
 public:
  ~SkinnedButton() override;

  // The picture painted now (null: none over the page).
  const wxBitmap* ShownPicture() const {
    return m_roles.Shown(m_pointerOver || m_focused, m_held && m_heldInside);
  }
  // The clock of the 250 ms click filter; it must outlive the button.
  void SetClickClock(const voltrane::Clock& clock) { m_clickFilter.SetClock(clock); }
  // True while the filter swallows clicks.
  bool IsClickFilterClosed() const { return m_clickFilter.IsClosed(); }

  // Lets the keyboard focus the button (Tab, a dialog's first answer).
  void SetKeyboardFocusable(bool focusable) override;
  bool AcceptsFocus() const override { return m_focusable; }
  bool AcceptsFocusFromKeyboard() const override { return m_focusable; }
  bool TakesKeyboardFocus() const override;
  // A click as from the mouse: wxEVT_BUTTON through the derived class's
  // filter and active flag.
  void PressByKey() override;
  bool HasKeyboardFocus() const { return m_focused; }

 protected:
  static constexpr std::uint32_t kClickFilterMs = 250;

  SkinnedButton();
  // Creates the window; `size` wxDefaultSize takes the size of `normal`.
  bool CreateButton(wxWindow* parent, wxWindowID id, const wxBitmap* normal, const wxPoint& pos,
                    const wxSize& size, long style, const wxValidator& validator, const wxString& name);
  // A blank picture of `size`, owned by the button, for a set without "_n".
  const wxBitmap* Substitute(const wxSize& size);
  wxSize DoGetBestSize() const override;

  ButtonRoles m_roles;
  ClickFilter m_clickFilter{kClickFilterMs};

 private:
  void OnPaint(wxPaintEvent& event);
  void OnEraseBackground(wxEraseEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnEnter(wxMouseEvent& event);
  void OnLeave(wxMouseEvent& event);
  void OnCaptureLost(wxMouseCaptureLostEvent& event);
  void OnIdle(wxIdleEvent& event);
  void OnFocus(wxFocusEvent& event);
  void OnKillFocus(wxFocusEvent& event);
  // Asks for idle events while the pointer is believed over the button.
  void WatchPointer();
  // Whether the pointer over the button counts: it is over it and the
  // button's window (with every one above it) is enabled.
  bool PointerCounts() const;
  // While the pointer is believed over the button, its top-level window's
  // activation is followed: the window that loses the keyboard to another
  // (a dialog or a wizard opened over it) drops the pointer-over look.
  void WatchWindow(bool watch);
  void OnWindowActivate(wxActivateEvent& event);
  void EndHold();
  void SendClick();
  // Whether the button counts as active for the keyboard (BtmpButton and
  // ToggleBtmpButton: their active flag).
  virtual bool ActiveForKeyboard() const { return true; }

  std::unique_ptr<wxBitmap> m_substitute;
  bool m_pointerOver = false;
  bool m_held = false;
  bool m_heldInside = false;
  bool m_focusable = false;
  bool m_focused = false;
  bool m_watchingWindow = false;

  wxDECLARE_EVENT_TABLE();
};
