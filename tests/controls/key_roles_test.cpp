// What each key does in the dialogs and secondary windows, by what holds
// the focus.
#include "controls/key_roles.h"

#include <gtest/gtest.h>
#include <wx/defs.h>

namespace {

// One row of the table: a wxWidgets key code, the modifier bits held with it, and the role
// expected for each of the three focus holders.
struct KeyCase {
  int key;
  int modifiers;
  KeyRole onNothing, onButton, onEntry;
};

TEST(KeyRoles, EachKeyByWhatHoldsTheFocus) {
  using R = KeyRole;
  // Extra modifiers are tested per key: Shift turns Tab round but leaves Space and Escape as they
  // were, while Ctrl+Tab and Alt+Return pass for every holder. Plain Return depends on the focus:
  // Default, Press or Pass.
  const KeyCase cases[] = {
      {WXK_TAB, wxMOD_NONE, R::Next, R::Next, R::Next},
      {WXK_TAB, wxMOD_SHIFT, R::Previous, R::Previous, R::Previous},
      {WXK_TAB, wxMOD_CONTROL, R::Pass, R::Pass, R::Pass},
      {WXK_RETURN, wxMOD_NONE, R::Default, R::Press, R::Pass},
      {WXK_NUMPAD_ENTER, wxMOD_NONE, R::Default, R::Press, R::Pass},
      {WXK_RETURN, wxMOD_ALT, R::Pass, R::Pass, R::Pass},
      {WXK_SPACE, wxMOD_NONE, R::Pass, R::Press, R::Pass},  // an entry types the blank
      {WXK_SPACE, wxMOD_SHIFT, R::Pass, R::Press, R::Pass},
      {WXK_ESCAPE, wxMOD_NONE, R::Cancel, R::Cancel, R::Cancel},
      {WXK_ESCAPE, wxMOD_SHIFT, R::Cancel, R::Cancel, R::Cancel},
      {'a', wxMOD_NONE, R::Pass, R::Pass, R::Pass},
      {WXK_LEFT, wxMOD_NONE, R::Pass, R::Pass, R::Pass},
  };
  for (const KeyCase& c : cases) {
    // The message names the row by key and modifiers; the failing line itself tells which holder
    // was asked.
    EXPECT_EQ(RoleOfKey(c.key, c.modifiers, FocusHolder::Nothing), c.onNothing) << c.key << "/" << c.modifiers;
    EXPECT_EQ(RoleOfKey(c.key, c.modifiers, FocusHolder::Button), c.onButton) << c.key << "/" << c.modifiers;
    EXPECT_EQ(RoleOfKey(c.key, c.modifiers, FocusHolder::Entry), c.onEntry) << c.key << "/" << c.modifiers;
  }
}

}  // namespace
