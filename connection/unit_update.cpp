#include "connection/unit_update.h"

#include "connection/procedure_context.h"

namespace voltrane {

void UnitUpdate::RunState(int state) { ProcedureContext::TraceState(state); }

}  // namespace voltrane
