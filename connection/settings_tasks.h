// The unit's settings tasks, each one pass of the working state (19):
// reading the settings, saving all or the sensor settings, the factory
// restore, the default and the optimal (V2, V3) settings, the Regional Lock
// switch and the clearing of the trouble codes. Each ends with its status
// text and the views it refreshes; a task cut off by a lost unit or adapter
// keeps its flag and runs again from its first step.
//
// A failed unit command leads to the unit-lost state, never to the
// adapter-lost one (which closes the port): only an adapter command decides
// that the adapter is gone.
//
// Worker thread only.
#pragma once

#include "connection/procedure_context.h"
#include "connection/working_unit.h"

namespace voltrane {

class SettingsTasks : public UnitTaskRunner {
 public:
  explicit SettingsTasks(ProcedureContext& context) : m_context(context) {}

  bool RunUnitTask(int task) override;

 private:
  void ReadConfig();
  // SaveConfigAll, SaveConfigSensors and LoadDefaultSettings: the pending
  // settings written in configuration mode.
  void SaveSettings(int task);
  void RestoreFactorySettings();
  void LoadV2OptimalSettings();
  void LoadV3OptimalSettings();
  void SwitchRegionalLock();
  void ClearTroubleCodes();

  // The four V2 trigger bytes fitted by `mode` and written where they
  // changed (configuration mode entered first when `enterConfig`): the
  // list's outcome; kFailed means the task stopped at a loss.
  EepromListOutcome FitAndWriteTriggerBytes(int mode, bool enterConfig);
  // The generation's trouble-code view (V2 or V3), if any.
  void QueueDtcViewOfGeneration();

  ProcedureContext& m_context;
};

}  // namespace voltrane
