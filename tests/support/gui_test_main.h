// The in-process toolkit start that the window test programs share in
// their main(): an application that loads the image handlers, started on
// the test's X server, the tests run inside it, the toolkit shut down; the
// event pump the tests wait with; and clicks whose buttons' click filters
// run on a virtual clock.
// Main thread only.
#pragma once

#include <functional>

class wxPoint;
class wxUIActionSimulator;

namespace voltrane {
class VirtualClock;
}

namespace voltrane::testing {

// Call after ::testing::InitGoogleTest. `prepare` (may be empty) runs once
// the toolkit is up, before the tests; when it returns false the tests do
// not run and the result is 1. Returns the tests' result, or 2 when the
// toolkit does not start.
int RunGuiTests(char* program, const std::function<bool()>& prepare = {});

// Runs the event loop until `done`, for at most `rounds` rounds of about a
// millisecond (2000: about two seconds); returns done().
bool PumpUntil(const std::function<bool()>& done, int rounds = 2000);

// Every skinned button and dialog button of the open top-level windows
// measures its 250 ms click filter on `clock` from now on (call again for
// windows made later).
void UseClickClock(VirtualClock& clock);

// A left click with `sim` at the screen point `at`, the pointer moved there
// first, the buttons' filters on `clock` (UseClickClock). Where a skinned
// button lies, waits until it has taken the click (its filter has closed)
// and then moves `clock` past the filter, so that the next click counts
// however soon it comes; elsewhere only lets the click's events arrive.
// False when a button lies there and did not take the click.
bool ClickAt(wxUIActionSimulator& sim, const wxPoint& at, VirtualClock& clock);

}  // namespace voltrane::testing
