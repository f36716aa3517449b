// The keyboard of a dialog or secondary window: Tab and Shift+Tab move the
// focus through the windows of its order (skinned buttons that take the
// keyboard, entries), skipping those hidden, disabled or inactive, round at
// the ends; Space and Enter press the focused button; Enter elsewhere gives
// the default answer and Escape the cancelling one (see key_roles.h). An
// answer left empty leaves its key to the focused window.
//
// A member of the window it serves, whose key hook it binds; the windows of
// the order are that window's children. Interface thread only.
#pragma once

#include <functional>
#include <vector>

#include <wx/weakref.h>
#include <wx/window.h>

#include "controls/key_roles.h"

class wxKeyEvent;

class KeyboardNavigation {
 public:
  struct Answers {
    std::function<void()> defaultAnswer;  // Enter with no button focused
    std::function<void()> cancel;         // Escape
  };

  KeyboardNavigation(wxWindow& window, Answers answers);

  // The windows Tab moves through, in order; its skinned buttons are made
  // focusable.
  void SetOrder(const std::vector<wxWindow*>& order);
  // Gives `window` the focus when it may take it; false otherwise.
  bool Focus(wxWindow* window);
  // Moves the focus one step forward (+1) or back (-1) from where it is;
  // from outside the order forward goes to the first, back to the last.
  void Move(int step);
  // What holds the focus now, as the key rules see it.
  static FocusHolder Holder();

 private:
  void OnCharHook(wxKeyEvent& event);
  static bool MayFocus(wxWindow* window);

  Answers m_answers;
  std::vector<wxWeakRef<wxWindow>> m_order;
};
