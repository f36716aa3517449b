// The worker's handlers of the calibration requests (kinds 13 to 28): the V2
// selector calibration panel, the V3 trigger wizard and the V3 selector
// wizard. Each checks the connected unit, answers a wizard opening or a type
// choice at once, or raises the step's unit task for the connection
// procedure; the selector wizard's cancel (kind 55) drops its steps still
// waiting. A missing unit is refused before any task is set, so no
// calibration task is ever left waiting. Worker thread only; never waits.
#pragma once

namespace voltrane {

class WorkerLoop;
struct WorkerContext;

// Installs the handlers; `context` must outlive `loop`'s use of them.
void RegisterCalibrationRequests(WorkerLoop& loop, WorkerContext& context);

}  // namespace voltrane
