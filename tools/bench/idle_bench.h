// The idle benchmark: the real program, started as a user who has accepted
// the agreements, with no adapter plugged in, measured from outside for
// `seconds`; prints the processor time it used as a share of one core.
#pragma once

namespace voltrane {

// 0 when it measured; 1 when the program or a display could not be had.
int RunIdleBenchmark(int seconds);

}  // namespace voltrane
