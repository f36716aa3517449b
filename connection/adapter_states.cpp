#include "connection/adapter_states.h"

#include "connection/procedure_context.h"

namespace voltrane {

void AdapterStates::RunState(int state) {
  ProcedureContext::TraceState(state);
  m_context.Pause(100);
}

}  // namespace voltrane
