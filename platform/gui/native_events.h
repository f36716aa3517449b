// What the toolkit itself does not tell the program: that GTK delivered an
// event (input, focus, mapping, exposure, a window manager's message) to
// one of the program's widgets. Interface thread only.
#pragma once

// Calls `seen` for every event GTK hands to a widget of the program, for
// as long as the program runs. Calling it again adds another observer.
// False when the toolkit's calls are not found (then nothing is observed).
bool ObserveNativeEvents(void (*seen)());
