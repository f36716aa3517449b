// The connection procedure's calibration tasks, run by the working unit's
// dispatch (state 19): the V2 selector calibration panel (two captures and
// the save of the two coefficients at 0x43-0x44), the V3 trigger
// calibration (pulled reading, twenty released readings, the save at 0x3F
// and 0x4B-0x4D with the trigger settings that follow from it) and the V3
// selector calibration (four captures from the polled readings, the save of
// the switching points at 0x41-0x44 and, from firmware 0.3, the limits at
// 0x70-0x72).
//
// Each task step answers its wizard with a step or state value; a failed
// command becomes a wizard state, never a change of the procedure's state
// or of the adapter mode (a lost unit is found by the next sensor poll).
// Every step clears its own flag except a trigger sampling pass, which keeps
// it until the twentieth reading has been judged.
//
// Worker thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "connection/procedure_context.h"
#include "device/eeprom_write.h"

namespace voltrane {

class CalibrationTasks : public UnitTaskRunner {
 public:
  explicit CalibrationTasks(ProcedureContext& context) : m_context(context) {}

  // Runs one step of a calibration task (D_Task_CalibSafe to
  // D_Task_V3_SelCalibStepSave); false for any other task.
  bool RunUnitTask(int task) override;

 private:
  // V2 panel.
  void CaptureV2Selector(int task, int capture, std::uint16_t nextStep);
  void SaveV2Selector();
  // V3 trigger window.
  void CaptureTriggerPulled();
  void SampleTriggerReleased();
  void SaveTrigger();
  // V3 selector window.
  void CaptureSelector(int task);
  void SaveSelector();

  void ClearTask(int task);

  ProcedureContext& m_context;
};

}  // namespace voltrane
