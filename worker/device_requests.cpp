#include "worker/device_requests.h"

#include <cstddef>
#include <cstdint>

#include "device/d_device.h"
#include "device/d_device_type.h"
#include "device/d_firmware_state.h"
#include "device/d_task.h"
#include "device/device.h"
#include "worker/settings_values.h"
#include "worker/status_texts.h"
#include "worker/worker_context.h"
#include "worker/worker_loop.h"
#include "worker/worker_message.h"
#include "worker/worker_notifier.h"

namespace voltrane {
namespace {

using namespace worker_text;

// The settings view code of the refresh request.
constexpr std::uint16_t kRefreshViewFlags = 0x0021;

// What a ZIREL must offer besides being identified.
enum class Requirement : std::uint8_t { None, V2, V3, RegionalLock };

// Which pending setting values the request fills after clearing them.
enum class PendingFill : std::uint8_t { None, SaveAll, Sensors, Defaults };

struct SettingsRequest {
  E_WorkerMessage kind;
  D_Task task;
  const char* bootloaderStatus;
  const char* errorText;  // with a ZIREL identified
  Requirement requirement;
  PendingFill fill;
  // Without a ZIREL: true, the task waits and the error box opens; false,
  // only the status "Device is not connected." and no task.
  bool waitsForUnit;
};

// clang-format off
constexpr SettingsRequest kSettingsRequests[] = {
    {E_WorkerMessage_ReadConfig, D_Task_ReadConfig,
     kUpdateBeforeReading, kReadingFailed,
     Requirement::None, PendingFill::None, true},
    {E_WorkerMessage_SaveConfigAll, D_Task_SaveConfigAll,
     kUpdateBeforeSaving, kSavingFailed,
     Requirement::None, PendingFill::SaveAll, true},
    {E_WorkerMessage_SaveConfigSensors, D_Task_SaveConfigSensors,
     kUpdateBeforeSaving, kSavingFailed,
     Requirement::None, PendingFill::Sensors, false},
    {E_WorkerMessage_RestoreFactorySettings, D_Task_RestoreFactorySettings,
     kUpdateBeforeRestoring, kRestoringFailed,
     Requirement::None, PendingFill::None, true},
    {E_WorkerMessage_LoadDefaultSettings, D_Task_LoadDefaultSettings,
     kUpdateBeforeLoadingDefaults, kLoadingDefaultsFailed,
     Requirement::None, PendingFill::Defaults, true},
    {E_WorkerMessage_V2_LoadOptimalSettings, D_Task_V2_LoadOptimalSettings,
     kUpdateBeforeLoadingOptimal, kLoadingOptimalFailed,
     Requirement::V2, PendingFill::None, true},
    {E_WorkerMessage_V3_LoadOptimalSettings, D_Task_V3_LoadOptimalSettings,
     kUpdateBeforeLoadingOptimal, kLoadingOptimalFailed,
     Requirement::V3, PendingFill::None, false},
    {E_WorkerMessage_RegionalLockSwitch, D_Task_RegionalLockSwitch,
     kUpdateBeforeRegionalLock, kRegionalLockFailed,
     Requirement::RegionalLock, PendingFill::None, false},
    {E_WorkerMessage_ClearDTC, D_Task_ClearDTC,
     kUpdateBeforeClearingDtc, kClearingDtcFailed,
     Requirement::None, PendingFill::None, true},
};

struct StatisticsReset {
  E_WorkerMessage kind;
  D_Task task;
};

constexpr StatisticsReset kStatisticsResets[] = {
    {E_WorkerMessage_StatsResetROF,   D_Task_StatsResetROF},
    {E_WorkerMessage_StatsResetSD,    D_Task_StatsResetSD},
    {E_WorkerMessage_StatsResetTemp,  D_Task_StatsResetTemp},
    {E_WorkerMessage_StatsResetCurr,  D_Task_StatsResetCurr},
    {E_WorkerMessage_StatsResetVolt,  D_Task_StatsResetVolt},
    {E_WorkerMessage_StatsResetBB1,   D_Task_StatsResetBB1},
    {E_WorkerMessage_StatsResetBB2,   D_Task_StatsResetBB2},
    {E_WorkerMessage_StatsResetTotal, D_Task_StatsResetTotal},
    {E_WorkerMessage_StatsResetAll,   D_Task_StatsResetAll},
};

// A pending setting (Device::GetSetting numbering) taken from a request value.
struct PendingFromValue {
  int pending;
  SettingIndex value;
};

constexpr PendingFromValue kSaveAllValues[] = {
    {0, D_Setting_FireSelectorMode},  {1, D_Setting_PrecockingMode},   {2, D_Setting_PrecockingBoost},
    {3, D_Setting_BurstMode},         {4, D_Setting_Burst},            {5, D_Setting_RofStabilization},
    {6, D_Setting_RofControl},        {7, D_Setting_SniperDelay},      {8, D_Setting_BatteryProtection},
    {9, D_Setting_BatteryCell},       {10, D_Setting_LowBatWarning},   {11, D_Setting_30RoundsLimit},
    {12, D_Setting_CycleDetection},   {13, D_Setting_Equalizer},       {14, D_Setting_GearRatio},
    {19, D_Setting_ActiveBreak},
};

constexpr PendingFromValue kV2SensorValues[] = {
    {1, D_Setting_PrecockingMode},      {15, D_Setting_TriggerSensitivity}, {16, D_Setting_AugMode},
    {17, D_Setting_TriggerSensitivity1}, {18, D_Setting_TriggerSensitivity2},
};

// Taken only when the unit's stored trigger calibration is usable, else 0.
constexpr PendingFromValue kV3TriggerValues[] = {
    {15, D_Setting_V3TriggerSensitivity},  {16, D_Setting_TriggerMode},
    {17, D_Setting_V3TriggerSensitivity1}, {18, D_Setting_V3TriggerSensitivity2},
};

// Taken only when the unit holds both selector calibration points, else 0.
constexpr PendingFromValue kV3SelectorPoints[] = {
    {21, D_Setting_SelectorCalibration1}, {22, D_Setting_SelectorCalibration2},
};

struct PendingDefault {
  int pending;
  std::int16_t value;
};

constexpr PendingDefault kDefaultValues[] = {
    {0, 0},  {1, 0},  {2, 0},  {3, 0},  {4, 1},  {5, 0},  {6, 5},  {7, 0},
    {8, 0},  {9, 0},  {10, 0}, {11, 1}, {12, 1}, {13, 1}, {14, 0}, {19, 0},
};
// clang-format on

void SetPending(Device& device, int pending, std::int16_t value) {
  device.m_pendingSettings[static_cast<std::size_t>(pending)] = value;
}

template <std::size_t N>
void Copy(Device& device, const SettingsValues& values, const PendingFromValue (&rows)[N]) {
  for (const PendingFromValue& row : rows) SetPending(device, row.pending, values[static_cast<std::size_t>(row.value)]);
}

template <std::size_t N>
void Zero(Device& device, const PendingFromValue (&rows)[N]) {
  for (const PendingFromValue& row : rows) SetPending(device, row.pending, 0);
}

// The trigger range that the unit learnt in its last calibration, from the
// EEPROM image: upper end A, lower end B. Writing sensitivities against a
// missing or too narrow range would leave the trigger unusable.
bool TriggerCalibrationUsable(const Device& device) {
  const auto& image = device.m_eeprom;
  const unsigned upper = static_cast<unsigned>(image[0x4C]) << 8 | image[0x4D];
  const unsigned lower = static_cast<unsigned>(image[0x3F]) << 8 | image[0x4B];
  return upper != 0 && lower != 0 && lower < upper && upper - lower >= 3;
}

void FillPending(PendingFill fill, const SettingsValues& values, Device& device) {
  switch (fill) {
    case PendingFill::None:
      return;
    case PendingFill::SaveAll:
      Copy(device, values, kSaveAllValues);
      return;
    case PendingFill::Defaults:
      for (const PendingDefault& row : kDefaultValues) SetPending(device, row.pending, row.value);
      return;
    case PendingFill::Sensors:
      if (device.m_deviceType == D_DeviceType_V2) {
        Copy(device, values, kV2SensorValues);
      } else if (device.m_deviceType == D_DeviceType_V3) {
        SetPending(device, 1, values[D_Setting_PrecockingMode]);
        if (TriggerCalibrationUsable(device)) {
          Copy(device, values, kV3TriggerValues);
        } else {
          Zero(device, kV3TriggerValues);
        }
        SetPending(device, 20, values[D_Setting_SelectorMode]);
        if (device.GetSetting(21) != 0 && device.GetSetting(22) != 0) {
          Copy(device, values, kV3SelectorPoints);
        } else {
          Zero(device, kV3SelectorPoints);
        }
      } else {
        SetPending(device, 1, values[D_Setting_PrecockingMode]);
      }
      return;
  }
}

// The status that refuses the request on this ZIREL, or null.
const char* RequirementRefusal(Requirement requirement, const Device& device) {
  switch (requirement) {
    case Requirement::None:
      return nullptr;
    case Requirement::V2:
      return device.m_deviceType == D_DeviceType_V2 ? nullptr : kZirelV2NotConnected;
    case Requirement::V3:
      return device.m_deviceType == D_DeviceType_V3 ? nullptr : kZirelV3NotConnected;
    case Requirement::RegionalLock:
      return device.SupportsRegionalLock() ? nullptr : kRegionalLockNotSupported;
  }
  return nullptr;
}

void HandleSettingsRequest(const SettingsRequest& row, const WorkerMessage& message, WorkerContext& context) {
  Device& device = context.device;
  WorkerNotifier& notifier = context.notifier;

  if (device.m_device == D_Device_UNSUPPORTED) return notifier.QueueStatus(kDeviceNotSupported);
  if (device.m_connectionState == 0 && !device.IsFirmwareSupported()) {
    return notifier.QueueStatus(kFirmwareTypeNotSupported);
  }
  if (device.m_firmwareState == D_FirmwareState_Bootloader) return notifier.QueueStatus(row.bootloaderStatus);

  // Also without a unit, so that a waiting save keeps the values of the last
  // request. A save without its block (never posted so by the frame) leaves
  // every setting unchanged rather than writing stray values.
  device.ClearPendingSettings();
  SettingsValues unchanged;
  unchanged.fill(-1);
  const SettingsValues* values = message.DataAs<SettingsValues>();
  FillPending(row.fill, values != nullptr ? *values : unchanged, device);

  if (device.m_device == D_Device_ZIREL) {
    if (const char* refusal = RequirementRefusal(row.requirement, device)) return notifier.QueueStatus(refusal);
    notifier.QueueErrorText(row.errorText);
    device.SetTask(row.task, true);
    return;
  }

  notifier.QueueErrorText(kDeviceNotConnected);
  if (row.waitsForUnit) {
    device.SetTask(row.task, true);
    notifier.QueueErrorDialog(true);
  } else {
    notifier.QueueStatus(kDeviceNotConnected);
  }
}

void HandleStatisticsReset(D_Task task, WorkerContext& context) {
  Device& device = context.device;
  WorkerNotifier& notifier = context.notifier;

  if (device.m_device == D_Device_UNSUPPORTED) return notifier.QueueStatus(kDeviceNotSupported);
  if (device.m_connectionState == 0 && !device.IsFirmwareSupported()) {
    return notifier.QueueStatus(kFirmwareTypeNotSupported);
  }
  if (device.m_device == D_Device_ZIREL) {
    if (device.m_firmwareState == D_FirmwareState_Bootloader) {
      return notifier.QueueStatus(kUpdateBeforeResettingStatistics);
    }
    // Identified but not yet connected: the request is dropped.
    if (device.m_connectionState != 0) return;
    notifier.QueueErrorText(kResettingStatisticsFailed);
    device.SetTask(task, true);
    return;
  }
  notifier.QueueErrorText(kZirelNotConnected);
  notifier.QueueErrorDialog(true);
  device.SetTask(task, true);
}

}  // namespace

void RegisterDeviceRequests(WorkerLoop& loop, WorkerContext& context) {
  for (const SettingsRequest& row : kSettingsRequests) {
    loop.SetHandler(row.kind, [&row, &context](const WorkerMessage& message) {
      HandleSettingsRequest(row, message, context);
    });
  }
  for (const StatisticsReset& row : kStatisticsResets) {
    const D_Task task = row.task;
    loop.SetHandler(row.kind, [task, &context](const WorkerMessage&) { HandleStatisticsReset(task, context); });
  }
  // The interface closed the error box before posting the abort; only the
  // unit's tasks are cleared, the adapter's stay.
  loop.SetHandler(E_WorkerMessage_AbortOperation, [&context](const WorkerMessage&) {
    context.device.ClearTasks();
    context.notifier.QueueStatus(kLastOperationAborted);
  });
  loop.SetHandler(E_WorkerMessage_RefreshSettingsView, [&context](const WorkerMessage&) {
    if (context.device.m_connectionState == 0 && context.device.m_device == D_Device_ZIREL) {
      context.notifier.QueueSettingsView(kRefreshViewFlags);
    }
  });
  // Only the poll's pace follows the page; a request without its flag
  // leaves the fast pace, as before any request.
  loop.SetHandler(E_WorkerMessage_SensorsPageShown, [&context](const WorkerMessage& message) {
    const bool* shown = message.DataAs<bool>();
    context.device.m_sensorsPageShown = shown == nullptr || *shown;
  });
}

}  // namespace voltrane
