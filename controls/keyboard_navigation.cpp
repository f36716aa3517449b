/*
 * Takes key presses through the served window's char hook, has RoleOfKey name the action for the
 * current focus, then carries it out. Tab walks the list given to SetOrder, and Focus decides
 * whether a candidate takes the focus. Keys without an action are skipped on to the toolkit.
 */
#include "controls/keyboard_navigation.h"

#include <wx/event.h>
#include <wx/textctrl.h>

#include "controls/keyboard_button.h"

KeyboardNavigation::KeyboardNavigation(wxWindow& window, Answers answers) : m_answers(std::move(answers)) {
  window.Bind(wxEVT_CHAR_HOOK, &KeyboardNavigation::OnCharHook, this);
}

void KeyboardNavigation::SetOrder(const std::vector<wxWindow*>& order) {
  m_order.clear();
  for (wxWindow* window : order) {
    if (auto* button = dynamic_cast<KeyboardButton*>(window)) button->SetKeyboardFocusable(true);
    // Held weakly: a window destroyed later reads as null, which MayFocus refuses, so Move steps
    // over it.
    m_order.emplace_back(window);
  }
}

bool KeyboardNavigation::MayFocus(wxWindow* window) {
  if (!window || !window->IsShownOnScreen() || !window->IsEnabled()) return false;
  if (const auto* button = dynamic_cast<const KeyboardButton*>(window)) return button->TakesKeyboardFocus();
  return window->AcceptsFocus();
}

bool KeyboardNavigation::Focus(wxWindow* window) {
  if (!MayFocus(window)) return false;
  // A skinned button can take the focus only while it is being given it.
  if (dynamic_cast<KeyboardButton*>(window)) window->SetCanFocus(true);
  window->SetFocus();
  return true;
}

void KeyboardNavigation::Move(int step) {
  const int count = static_cast<int>(m_order.size());
  if (count == 0) return;
  const wxWindow* focus = wxWindow::FindFocus();
  int at = -1;
  for (int i = 0; i < count; ++i) {
    if (m_order[static_cast<std::size_t>(i)].get() == focus) at = i;
  }
  // Places the start just outside the list: with three windows, forward goes from -1 to 0, back
  // from 3 to 2.
  if (at < 0) at = step > 0 ? -1 : count;
  for (int tried = 0; tried < count; ++tried) {
    // Adding count keeps the index from going negative: with three windows, back from 0 gives (-1
    // + 3) % 3 = 2. After count tries the walk stops, even if no window took the focus.
    at = ((at + step) % count + count) % count;
    if (Focus(m_order[static_cast<std::size_t>(at)].get())) return;
  }
}

FocusHolder KeyboardNavigation::Holder() {
  wxWindow* focus = wxWindow::FindFocus();
  if (dynamic_cast<KeyboardButton*>(focus)) return FocusHolder::Button;
  // A GTK entry may hand the focus to an inner widget of its own.
  for (wxWindow* w = focus; w; w = w->GetParent()) {
    if (dynamic_cast<wxTextCtrl*>(w)) return FocusHolder::Entry;
    if (w->IsTopLevel()) break;
  }
  return FocusHolder::Nothing;
}

void KeyboardNavigation::OnCharHook(wxKeyEvent& event) {
  const FocusHolder holder = Holder();
  switch (RoleOfKey(event.GetKeyCode(), event.GetModifiers(), holder)) {
    case KeyRole::Next:
      Move(+1);
      return;
    case KeyRole::Previous:
      Move(-1);
      return;
    case KeyRole::Press:
      if (auto* button = dynamic_cast<KeyboardButton*>(wxWindow::FindFocus())) button->PressByKey();
      return;
    case KeyRole::Default:
      if (m_answers.defaultAnswer) {
        m_answers.defaultAnswer();
        return;
      }
      break;
    case KeyRole::Cancel:
      if (m_answers.cancel) {
        m_answers.cancel();
        return;
      }
      break;
    case KeyRole::Pass:
      break;
  }
  // Reached for Pass and for answers left empty; the returns above consume their key.
  event.Skip();
}
