// What a key does in the program's dialogs and secondary windows, decided
// from the key, its modifiers and what holds the keyboard focus. Tab and
// Shift+Tab move through the window's buttons and entries; Space and Enter
// press a focused button; Enter elsewhere gives the window's default answer
// (OK; NO in a question), but is left to an entry that has the focus;
// Escape gives the cancelling answer wherever the focus is. Everything else
// goes on to the focused window. No toolkit calls. Any thread.
#pragma once

enum class FocusHolder { Nothing, Button, Entry };

enum class KeyRole { Pass, Next, Previous, Press, Default, Cancel };

// `keyCode` is the toolkit's key code (WXK_TAB, ' ', ...); `modifiers`
// its modifier flags (wxMOD_SHIFT, ...).
KeyRole RoleOfKey(int keyCode, int modifiers, FocusHolder focus);
