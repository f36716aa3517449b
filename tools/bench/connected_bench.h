// The connected benchmark: the real program against the emulator program
// (a V3 unit whose sensors move, over a pty and the real serial layer),
// measured from outside for `seconds` on the status page, where nothing of
// the sensors is visible, and then for `seconds` on the sensors page, which
// it opens by a click on its tab through the X server (xdotool); then the
// same sensors page for a V2 unit. Prints each share of one core beside the
// idle share, with the interface thread's part.
#pragma once

namespace voltrane {

// 0 when it measured; 1 when the program, the emulator or a display could not be had.
int RunConnectedBenchmark(int seconds);

}  // namespace voltrane
