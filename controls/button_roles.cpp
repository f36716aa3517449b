/*
 * Chooses source pictures for the three roles from the active flag and toggle state, then picks
 * one role for the screen. Both Apply variants go through Apply, so earlier calls can show through
 * where a source is null.
 */
#include "controls/button_roles.h"

void ButtonRoles::Apply(const wxBitmap* labelSource, const wxBitmap* currentSource,
                        const wxBitmap* pressedSource) {
  if (labelSource) label = labelSource;
  if (currentSource) current = currentSource;
  if (pressedSource) pressed = pressedSource;
}

void ButtonRoles::ApplyPush(const ButtonPictures& p, bool active) {
  if (active) {
    // Only the rollover has a substitute here: with "_c" absent, a button that was inactive keeps
    // "_off" as its pressed picture.
    Apply(p.normal, p.rollover ? p.rollover : p.normal, p.clicked);
  } else {
    Apply(p.off, p.off, p.off);
  }
}

void ButtonRoles::ApplyToggle(const ButtonPictures& p, bool active, int state) {
  if (state == 1) {
    if (active) {
      Apply(p.normal, p.rollover ? p.rollover : p.normal, p.clicked);
    } else {
      Apply(p.off, p.off, p.off);
    }
  } else if (state == 0) {
    if (active) {
      Apply(p.active, p.rolloverActive ? p.rolloverActive : p.active, p.clicked);
    } else {
      Apply(p.offActive, p.offActive, p.offActive);
    }
  }
}

const wxBitmap* ButtonRoles::Shown(bool pointerOver, bool pressedInside) const {
  // Tested first because the pointer is also over a button held with the pointer inside.
  if (pressedInside) return pressed ? pressed : label;
  if (pointerOver) return current ? current : label;
  return label;
}
