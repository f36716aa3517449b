// The connection procedure's state 19: the working unit's task dispatch and sensor polling.
// Worker thread only.
#pragma once

namespace voltrane {

struct ProcedureContext;

class WorkingUnit {
 public:
  explicit WorkingUnit(ProcedureContext& context) : m_context(context) {}

  // One step of `state` (one of this group's states).
  void RunState(int state);

 private:
  ProcedureContext& m_context;
};

}  // namespace voltrane
