// A window that paints itself asks the toolkit for its colours at every
// paint (the device context takes them over). Left unset, each such
// question makes the GTK port look the colours up in the theme's style
// context, which costs more than painting the picture: at tens of paints a
// second that lookup is most of the live view's cost.
// Interface thread only.
#pragma once

class wxWindow;

// Fixes the colours of a created `window` to the ones it shows now (those
// set by the caller, else the theme's), so that paints no longer look them up.
void KeepPaintAttributes(wxWindow& window);
