// The connection procedure's the calibration tasks of the trigger and the selector.
// Worker thread only.
#pragma once

#include "connection/procedure_context.h"

namespace voltrane {

class CalibrationTasks : public UnitTaskRunner {
 public:
  explicit CalibrationTasks(ProcedureContext& context) : m_context(context) {}

  bool RunUnitTask(int task) override;

 private:
  ProcedureContext& m_context;
};

}  // namespace voltrane
