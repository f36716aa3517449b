// Which picture a skinned button shows. A button has three picture roles,
// as a native bitmap button has: the label (resting), the current picture
// (pointer over it) and the pressed picture. Applying the pictures of a
// state sets each role from its source picture; a role whose source is
// absent is left as it was, so it keeps whatever it showed before. A role
// never set shows the label.
// No toolkit calls: the pictures are only pointed at. Thread: its owner's.
#pragma once

class wxBitmap;

// The seven state pictures a button took from its ImageSet (borrowed; null
// for absent).
struct ButtonPictures {
  const wxBitmap* normal = nullptr;          // "_n"
  const wxBitmap* rollover = nullptr;        // "_ro"
  const wxBitmap* active = nullptr;          // "_a"
  const wxBitmap* rolloverActive = nullptr;  // "_roa"
  const wxBitmap* clicked = nullptr;         // "_c"
  const wxBitmap* off = nullptr;             // "_off"
  const wxBitmap* offActive = nullptr;       // "_offa"
};

class ButtonRoles {
 public:
  // Push button: active shows "_n", with "_ro" (else "_n") under the
  // pointer and "_c" pressed; inactive shows "_off" in every role.
  void ApplyPush(const ButtonPictures& pictures, bool active);
  // Toggle: state 1 (not chosen) as the push button; state 0 (chosen) with
  // "_a", "_roa" (else "_a") and "_c"; inactive "_off" (state 1) or "_offa"
  // (state 0) in every role; any other state changes nothing.
  void ApplyToggle(const ButtonPictures& pictures, bool active, int state);

  // The picture on screen: pressed while the button is held with the
  // pointer inside, current while the pointer is over it, else the label;
  // a role never set falls back to the label. May be null.
  const wxBitmap* Shown(bool pointerOver, bool pressedInside) const;

  const wxBitmap* label = nullptr;
  const wxBitmap* current = nullptr;
  const wxBitmap* pressed = nullptr;

 private:
  void Apply(const wxBitmap* labelSource, const wxBitmap* currentSource, const wxBitmap* pressedSource);
};
