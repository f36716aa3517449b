// Moving the program's own borderless window by a drag. Where the window
// system lets a program place its window (X11), the frame moves itself;
// where it does not (Wayland), the drag is handed to the window manager,
// which then follows the pointer until the button is released.
// Interface thread only.
#pragma once

class wxTopLevelWindow;

bool WindowSystemPlacesWindows();

// Starts the window manager's move of `window` with the left button at the
// pointer's position; false when the window system offers none.
bool BeginWindowManagerMove(wxTopLevelWindow& window);
