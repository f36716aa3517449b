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
};
