// The few native GTK widgets the windows keep (text entries, static texts
// and the main frame's scrolled window), fitted into the program's own look
// where the toolkit offers no call for it. Each call changes only the widget
// it is given; on a window that is not the expected GTK widget it does
// nothing.
//
// Interface thread only.
#pragma once

class wxWindow;

// Takes the theme's focus ring (the coloured frame GTK draws around a
// focused entry) off a single-line text control; its background and text
// colours stay as they were set.
void DropFocusRing(wxWindow& entry);

// Takes every frame, padding and margin off a single-line text control that
// is kept out of sight at 0 x 0 (a holder of the keyboard focus): GTK would
// find it too small for them and warn about it on standard error at each
// layout.
void DropEntryExtents(wxWindow& entry);

// Centres a static text's lines vertically in its box; GTK sets them at the
// top.
void CentreLabelVertically(wxWindow& label);

// Makes a scrolled window's bars classic ones, painted beside its content
// whenever they are shown, in place of GTK's overlay bars, which show
// nothing until the pointer moves over the window.
void PaintScrollBarsBeside(wxWindow& scrolled);
