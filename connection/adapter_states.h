// The connection procedure's states 2 to 7: the adapter found, identified and shown, and its firmware update.
// Worker thread only.
#pragma once

namespace voltrane {

struct ProcedureContext;

class AdapterStates {
 public:
  explicit AdapterStates(ProcedureContext& context) : m_context(context) {}

  // One step of `state` (one of this group's states).
  void RunState(int state);

 private:
  ProcedureContext& m_context;
};

}  // namespace voltrane
