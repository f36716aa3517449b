#include "connection/unit_states.h"

#include "connection/procedure_context.h"

namespace voltrane {

void UnitStates::RunState(int state) { ProcedureContext::TraceState(state); }

}  // namespace voltrane
