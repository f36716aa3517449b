#include "connection/working_unit.h"

#include "connection/procedure_context.h"

namespace voltrane {

void WorkingUnit::RunState(int state) { ProcedureContext::TraceState(state); }

}  // namespace voltrane
