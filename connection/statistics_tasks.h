// The connection procedure's statistics validation (state 29) and the statistics resets.
// Worker thread only.
#pragma once

#include "connection/procedure_context.h"

namespace voltrane {

class StatisticsTasks : public UnitTaskRunner {
 public:
  explicit StatisticsTasks(ProcedureContext& context) : m_context(context) {}

  bool RunUnitTask(int task) override;
  // One step of state 29.
  void RunState(int state);
 private:
  ProcedureContext& m_context;
};

}  // namespace voltrane
