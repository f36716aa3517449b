// The in-process toolkit start that the window test programs share in
// their main(): an application that loads the image handlers, started on
// the test's X server, the tests run inside it, the toolkit shut down; and
// the event pump the tests wait with.
// Main thread only.
#pragma once

#include <functional>

namespace voltrane::testing {

// Call after ::testing::InitGoogleTest. `prepare` (may be empty) runs once
// the toolkit is up, before the tests; when it returns false the tests do
// not run and the result is 1. Returns the tests' result, or 2 when the
// toolkit does not start.
int RunGuiTests(char* program, const std::function<bool()>& prepare = {});

// Runs the event loop until `done`, for at most `rounds` rounds of about a
// millisecond (2000: about two seconds); returns done().
bool PumpUntil(const std::function<bool()>& done, int rounds = 2000);

}  // namespace voltrane::testing
