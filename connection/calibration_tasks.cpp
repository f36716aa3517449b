#include "connection/calibration_tasks.h"

namespace voltrane {

bool CalibrationTasks::RunUnitTask(int) { return false; }

}  // namespace voltrane
