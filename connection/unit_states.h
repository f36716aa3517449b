// The connection procedure's states 8 to 18, 20 to 28 and 30 to 38: the unit probed, powered, identified and read, and the states of a unit without a usable program.
// Worker thread only.
#pragma once

namespace voltrane {

struct ProcedureContext;

class UnitStates {
 public:
  explicit UnitStates(ProcedureContext& context) : m_context(context) {}

  // One step of `state` (one of this group's states).
  void RunState(int state);

 private:
  ProcedureContext& m_context;
};

}  // namespace voltrane
