#include "connection/working_unit.h"

#include <cstdint>

#include "connection/procedure_context.h"
#include "connection/task_names.h"
#include "device/d_device.h"
#include "device/d_device_type.h"
#include "device/d_task.h"
#include "device/device.h"
#include "device/device_command.h"
#include "platform/trace.h"
#include "worker/worker_notifier.h"

namespace voltrane {
namespace {

// Stands in the order for both update starts (manual and download).
constexpr int kFirmwareUpdate = -1;

// The order in which a working unit's tasks are looked at; the first set
// flag runs, one step per pass. The Regional Lock switch (5) comes after
// both optimal settings (6, 7) on purpose.
constexpr int kUnitTaskOrder[] = {
    D_Task_ReadConfig,
    D_Task_SaveConfigAll,
    D_Task_SaveConfigSensors,
    D_Task_RestoreFactorySettings,
    D_Task_LoadDefaultSettings,
    D_Task_V2_LoadOptimalSettings,
    D_Task_V3_LoadOptimalSettings,
    D_Task_RegionalLockSwitch,
    D_Task_ClearDTC,
    kFirmwareUpdate,
    D_Task_CalibSafe,
    D_Task_CalibAuto,
    D_Task_CalibSave,
    D_Task_V3_TrigCalibStep1,
    D_Task_V3_TrigCalibStep2,
    D_Task_V3_TrigCalibStepSave,
    D_Task_V3_SelCalibStep1,
    D_Task_V3_SelCalibStep2,
    D_Task_V3_SelCalibStep3,
    D_Task_V3_SelCalibStep4,
    D_Task_V3_SelCalibStepSave,
    D_Task_StatsResetROF,
    D_Task_StatsResetSD,
    D_Task_StatsResetTemp,
    D_Task_StatsResetCurr,
    D_Task_StatsResetVolt,
    D_Task_StatsResetBB1,
    D_Task_StatsResetBB2,
    D_Task_StatsResetTotal,
    D_Task_StatsResetAll,
};

// At least 10 ms from the end of one successful poll to the start of the
// next, measured in microseconds, while the sensors page shows the
// readings; at least 100 ms while it is hidden, when only the unit's
// presence, its statistics and its trouble codes need the polls.
constexpr std::int64_t kPollIntervalUs = 10000;
constexpr std::int64_t kHiddenPollIntervalUs = 100000;
constexpr std::int64_t kKorvalineProbeMs = 250;
// A long run of polls still shows in the trace that it goes on: about
// every ten seconds.
constexpr std::uint64_t kPollsPerCountLine = 1000;

constexpr std::uint8_t kSensorViewUpdate = 1;
constexpr std::uint8_t kStatisticsViewTemperature = 8;

}  // namespace

void WorkingUnit::RunState(int) {
  switch (m_context.links.device.m_device) {
    case D_Device_ZIREL:
      RunUnit();
      return;
    case D_Device_KORVALINE:
      RunKorvaline();
      return;
    default:
      TracePolls();
      m_context.UnitLost();
      return;
  }
}

bool WorkingUnit::UpdateRequested() const {
  const Device& device = m_context.links.device;
  return device.GetTask(D_Task_Update_ManualStart) || device.GetTask(D_Task_Update_DownloadStart);
}

void WorkingUnit::HandOverUpdate() {
  // The update chain runs the flags; a refused start comes back here.
  m_context.stateBeforeUpdate = E_ConnectionProcedure_Device_Connected_With_Software;
  m_context.Next(E_ConnectionProcedure_Device_Update);
}

void WorkingUnit::RunUnit() {
  const Device& device = m_context.links.device;
  for (const int task : kUnitTaskOrder) {
    if (task == kFirmwareUpdate) {
      if (!UpdateRequested()) continue;
      TracePolls();
      HandOverUpdate();
      return;
    }
    if (!device.GetTask(task)) continue;
    TracePolls();
    if (!m_context.RunUnitTask(task)) {
      // A flag no group runs would hold the dispatch here for good, with
      // nothing due: drop it, and say so in the trace.
      TraceLine() << "\nE_ConnectionProcedure_Device_Connected_With_Software: no step for " << UnitTaskName(task);
      m_context.links.device.SetTask(task, false);
    }
    return;
  }
  PollSensors();
}

void WorkingUnit::PollSensors() {
  // The interval is a pause, not a spin: the worker sleeps through it and a
  // task requested meanwhile runs before the next poll. It passes without
  // the wait states, whose trace line would come a hundred times a second.
  // The pace is read at every step: the page shown again during a long
  // pause, the next poll is due 10 ms after the last one.
  Device& device = m_context.links.device;
  const std::int64_t intervalUs = device.m_sensorsPageShown ? kPollIntervalUs : kHiddenPollIntervalUs;
  const std::int64_t sinceLastPollUs = m_context.NowUs() - m_context.sensorPollEndUs;
  if (sinceLastPollUs < intervalUs) {
    m_context.quietPauseMs = (intervalUs - sinceLastPollUs + 999) / 1000;
    return;
  }

  // The first poll of a run shows its exchange; the later ones only when
  // they have trouble, and are counted.
  const ExchangeTrace trace = m_polls == 0 ? ExchangeTrace::kEvery : ExchangeTrace::kOnTrouble;
  if (!m_context.Unit(DEV_GET_ADC, trace)) {
    TracePolls();
    if (device.SupportsTurbo()) {
      // The unit may only have dropped out of turbo mode: renegotiate first.
      device.m_turboRetries = 0;
      m_context.Next(E_ConnectionProcedure_Device_Pre_Disconnected);
    } else {
      m_context.UnitLost();
    }
    return;
  }
  m_context.sensorPollEndUs = m_context.NowUs();
  ++m_polls;
  if (m_polls % kPollsPerCountLine == 0) TraceLine() << "\nSensor polls so far: " << m_polls;

  WorkerNotifier& notifier = m_context.links.notifier;
  // The poll's views reach the interface as one: it wakes once a poll.
  const WorkerNotifier::Batch batch(notifier);
  if (device.m_deviceType == D_DeviceType_V2) {
    notifier.QueueSensorStatus(kSensorViewUpdate);
  } else if (device.m_deviceType == D_DeviceType_V3) {
    notifier.QueueSensorsView(kSensorViewUpdate);
  }
  if (device.SupportsStatistics()) notifier.QueueStatisticsView(kStatisticsViewTemperature);
}

void WorkingUnit::TracePolls() {
  // The polls are counted, not traced one by one: a trace that a user
  // sends in stays readable, and still tells how long the unit was polled.
  if (m_polls == 0) return;
  TraceLine() << "\nSensor polls: " << m_polls;
  m_polls = 0;
}

void WorkingUnit::RunKorvaline() {
  // Every way out of here passes through the pause.
  m_context.Pause(kKorvalineProbeMs);
  if (UpdateRequested()) {
    HandOverUpdate();
    return;
  }
  if (!m_context.Unit(DEV_GET_VERSION)) m_context.UnitLost();
}

EepromListOutcome WriteEepromList(ProcedureContext& context, const std::vector<EepromWrite>& list) {
  Device& device = context.links.device;
  for (const EepromWrite& entry : list) {
    device.m_eepromWriteAddress = entry.address;
    device.m_eepromWriteValue = entry.data;
    if (!context.Unit(DEV_WRITE_EEPROM)) {
      return context.WriteRefused() ? EepromListOutcome::kRefused : EepromListOutcome::kFailed;
    }
  }
  return EepromListOutcome::kWritten;
}

void TraceWorkingTask(int task) {
  // The Regional Lock switch has always traced its name with the prefix twice.
  TraceLine() << "\n"
              << ConnectionProcedureStateName(E_ConnectionProcedure_Device_Connected_With_Software) << ": "
              << (task == D_Task_RegionalLockSwitch ? "D_Task_" : "") << UnitTaskName(task);
}

bool TaskModeBusy(ProcedureContext& context) {
  if (context.SendMode(kAdapterModeBusy)) return true;
  context.AdapterLost();
  return false;
}

bool TaskModeIdle(ProcedureContext& context) {
  if (context.SendMode(kAdapterModeIdle)) return true;
  context.AdapterLost();
  return false;
}

bool TaskEnterConfig(ProcedureContext& context) {
  if (context.Unit(DEV_ENTER_CONFIG)) return true;
  context.UnitLost();
  return false;
}

bool ConfigModeOpened(const ProcedureContext& context) { return context.links.device.m_replyText == "OK"; }

void FinishTask(ProcedureContext& context, int task, const std::string& text) {
  context.links.device.SetTask(task, false);
  context.links.notifier.QueueErrorDialog(false);
  context.Status(text);
}

}  // namespace voltrane
