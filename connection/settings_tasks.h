// The connection procedure's the settings tasks: reading, saving, defaults, optimal and factory settings, Regional Lock, trouble codes.
// Worker thread only.
#pragma once

#include "connection/procedure_context.h"

namespace voltrane {

class SettingsTasks : public UnitTaskRunner {
 public:
  explicit SettingsTasks(ProcedureContext& context) : m_context(context) {}

  bool RunUnitTask(int task) override;

 private:
  ProcedureContext& m_context;
};

}  // namespace voltrane
