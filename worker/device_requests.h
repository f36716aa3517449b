// The worker's handlers of the unit requests that become unit tasks: the
// settings operations (kinds 0, 1, 2, 5 to 10), the abort (3), the settings
// view refresh (4) and the statistics resets (44 to 52).
//
// A handler checks the request against what is connected, prepares the text
// that the error box shows if the operation then fails, fills the pending
// setting values and raises the unit task; the connection procedure runs the
// task. Refusals are status texts in the worker's colour. Handlers run on the
// worker thread, within one pass, and never wait.
#pragma once

namespace voltrane {

class WorkerLoop;
struct WorkerContext;

// Installs the handlers; `context` must outlive `loop`'s use of them.
void RegisterDeviceRequests(WorkerLoop& loop, WorkerContext& context);

}  // namespace voltrane
