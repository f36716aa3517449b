#include "connection/statistics_tasks.h"

namespace voltrane {

bool StatisticsTasks::RunUnitTask(int) { return false; }

void StatisticsTasks::RunState(int state) { ProcedureContext::TraceState(state); }
}  // namespace voltrane
