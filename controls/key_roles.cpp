/*
 * A stateless mapping from key, modifiers and focus holder to a role, which
 * KeyboardNavigation::OnCharHook then carries out.
 */
#include "controls/key_roles.h"

#include <wx/defs.h>

KeyRole RoleOfKey(int keyCode, int modifiers, FocusHolder focus) {
  // Alt or Ctrl with a key is some other shortcut (an entry's select-all).
  const bool plain = (modifiers & (wxMOD_ALT | wxMOD_CONTROL | wxMOD_META)) == 0;
  switch (keyCode) {
    // Modifiers are not looked at here, so Ctrl+Escape cancels as well.
    case WXK_ESCAPE:
      return KeyRole::Cancel;
    case WXK_TAB:
    case WXK_NUMPAD_TAB:
      if (!plain) return KeyRole::Pass;
      return (modifiers & wxMOD_SHIFT) ? KeyRole::Previous : KeyRole::Next;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
      if (!plain) return KeyRole::Pass;
      if (focus == FocusHolder::Button) return KeyRole::Press;
      return focus == FocusHolder::Entry ? KeyRole::Pass : KeyRole::Default;
    case WXK_SPACE:
    case WXK_NUMPAD_SPACE:
      // Shift does not count against plain, so Shift+Space presses a button too.
      return plain && focus == FocusHolder::Button ? KeyRole::Press : KeyRole::Pass;
    default:
      return KeyRole::Pass;
  }
}
