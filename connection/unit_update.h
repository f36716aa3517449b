// The connection procedure's state 39: the firmware update of the unit and of the Korvaline.
// Worker thread only.
#pragma once

namespace voltrane {

struct ProcedureContext;

class UnitUpdate {
 public:
  explicit UnitUpdate(ProcedureContext& context) : m_context(context) {}

  // One step of `state` (one of this group's states).
  void RunState(int state);

 private:
  ProcedureContext& m_context;
};

}  // namespace voltrane
