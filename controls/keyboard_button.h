// What a skinned button offers the keyboard: whether Tab may stop on it
// now, and a press from Space or Enter, which the button treats as a click
// (its click filter and its active flag apply). Interface thread only.
#pragma once

class KeyboardButton {
 public:
  virtual ~KeyboardButton() = default;
  // Whether the keyboard may give the button the focus now (made focusable,
  // shown, enabled, and for a button with an active flag, active).
  virtual bool TakesKeyboardFocus() const = 0;
  virtual void PressByKey() = 0;
  // Lets Tab stop on the button. The toolkit's own focus chain never picks
  // it: only the keyboard navigation gives it the focus, and it gives the
  // focus up to the toolkit again when it loses it.
  virtual void SetKeyboardFocusable(bool focusable) = 0;
};
