#include "connection/settings_tasks.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "connection/working_unit.h"
#include "device/adapter_command.h"
#include "device/d_device_type.h"
#include "device/d_task.h"
#include "device/device.h"
#include "device/device_command.h"
#include "device/padrix.h"
#include "worker/worker_notifier.h"

namespace voltrane {
namespace {

// EEPROM image addresses these tasks use.
constexpr std::size_t kRegionalLockByte = 0x40;
constexpr std::size_t kV2TriggerSensorMask = 0x4D;
// V3 trigger calibration: low point 0x3F:0x4B, high point 0x4C:0x4D.
constexpr std::size_t kV3TriggerLowHigh = 0x3F;
constexpr std::size_t kV3TriggerLowLow = 0x4B;
constexpr std::size_t kV3TriggerHighHigh = 0x4C;
constexpr std::size_t kV3TriggerHighLow = 0x4D;
// The bytes of the V2 trigger settings, in the order they are fitted and written.
constexpr std::array<std::uint8_t, 4> kV2TriggerBytes = {0x02, 0x0F, 0x10, 0x11};
// The V3 selector limits (firmware 0.3 and later), cleared after a factory restore.
constexpr std::array<std::uint8_t, 3> kV3SelectorLimits = {0x70, 0x71, 0x72};

// Pending setting numbers (Device::GetSetting numbering).
constexpr std::size_t kFireSelectorMode = 0;
constexpr std::size_t kCycleDetection = 12;


constexpr int kFitFactory = 0;
constexpr int kFitV2Optimal = 1;

constexpr std::uint8_t kDtcViewV2 = 1;
constexpr std::uint8_t kDtcViewV3 = 2;
constexpr std::uint8_t kStatisticsViewFill = 1;

// A write the unit declined, in the tasks that have no failure text of
// their own (the factory restore, the V2 optimal settings) and in the saves.
constexpr const char* kRefusedSaveText = "Unexpected error occurred during saving configuration.";

// The three tasks that write the pending settings in configuration mode.
struct SaveTask {
  int task;
  const char* startText;  // nullptr: none
  std::uint16_t viewFlags;
  const char* refusedConfigText;  // the unit refused its configuration mode
  const char* refusedWriteText;   // the unit refused a write
  const char* successText;        // unless the list builder left a message
  bool takesTriggerMask;          // V2: the mask from the image first
  bool readsSensorsAfter;         // DEV_GET_ADC after the writes
};

// clang-format off
constexpr SaveTask kSaveTasks[] = {
    {D_Task_SaveConfigAll, "Saving...", 0x23,
     "Failed to save settings.", kRefusedSaveText,
     "Settings saved successfully.", false, false},
    {D_Task_SaveConfigSensors, "Saving...", 0x22,
     "Permission denied. Unable to save settings.", kRefusedSaveText,
     "Settings saved successfully.", false, true},
    {D_Task_LoadDefaultSettings, nullptr, 0x21,
     "Failed to load default settings.", "Unexpected error occurred during loading default settings.",
     "Default settings loaded successfully.", true, false},
};
// clang-format on

const SaveTask* FindSaveTask(int task) {
  for (const SaveTask& row : kSaveTasks) {
    if (row.task == task) return &row;
  }
  return nullptr;
}

}  // namespace

bool SettingsTasks::RunUnitTask(int task) {
  switch (task) {
    case D_Task_ReadConfig:
      ReadConfig();
      return true;
    case D_Task_SaveConfigAll:
    case D_Task_SaveConfigSensors:
    case D_Task_LoadDefaultSettings:
      SaveSettings(task);
      return true;
    case D_Task_RestoreFactorySettings:
      RestoreFactorySettings();
      return true;
    case D_Task_V2_LoadOptimalSettings:
      LoadV2OptimalSettings();
      return true;
    case D_Task_V3_LoadOptimalSettings:
      LoadV3OptimalSettings();
      return true;
    case D_Task_RegionalLockSwitch:
      SwitchRegionalLock();
      return true;
    case D_Task_ClearDTC:
      ClearTroubleCodes();
      return true;
    default:
      return false;
  }
}

void SettingsTasks::ReadConfig() {
  TraceWorkingTask(D_Task_ReadConfig);
  m_context.Status("Reading...");
  if (!TaskModeBusy(m_context)) return;
  // Only what the unit really sent may be shown as read: a read without a
  // valid answer is a lost unit, and the task runs again once it is back.
  if (!m_context.Unit(DEV_READ_CONFIG) || !m_context.Unit(DEV_READ_CONFIG_EXT)) {
    m_context.UnitLost();
    return;
  }
  m_context.links.notifier.QueueSettingsView(0x23);
  if (!TaskModeIdle(m_context)) return;
  FinishTask(m_context, D_Task_ReadConfig, "Settings read successfully.");
}

void SettingsTasks::SaveSettings(int task) {
  const SaveTask& row = *FindSaveTask(task);
  Device& device = m_context.links.device;
  WorkerNotifier& notifier = m_context.links.notifier;

  TraceWorkingTask(task);
  if (row.startText != nullptr) m_context.Status(row.startText);
  if (!TaskModeBusy(m_context)) return;
  if (row.takesTriggerMask && device.m_deviceType == D_DeviceType_V2) {
    device.m_triggerSensorMask = device.m_eeprom[kV2TriggerSensorMask];
  }
  // No valid answer is a lost unit, not a lost adapter.
  if (!TaskEnterConfig(m_context)) return;
  if (!ConfigModeOpened(m_context)) {
    // Nothing written; the adapter stays busy until the next mode.
    notifier.QueueSettingsView(row.viewFlags);
    FinishTask(m_context, task, row.refusedConfigText);
    return;
  }

  std::string message;
  const std::vector<EepromWrite> list = device.BuildSettingsWriteList(message);
  const EepromListOutcome outcome = WriteEepromList(m_context, list);
  if (outcome == EepromListOutcome::kFailed) {
    m_context.UnitLost();
    return;
  }
  if (!TaskModeIdle(m_context)) return;
  if (row.readsSensorsAfter) m_context.Unit(DEV_GET_ADC);  // a refresh only; the poll notices a lost unit

  notifier.QueueSettingsView(row.viewFlags);
  const std::string text = outcome == EepromListOutcome::kRefused ? row.refusedWriteText
                           : !message.empty()                     ? message
                                                                  : row.successText;
  FinishTask(m_context, task, text);
}

EepromListOutcome SettingsTasks::FitAndWriteTriggerBytes(int mode, bool enterConfig) {
  Device& device = m_context.links.device;
  std::array<std::uint8_t, 4> fitted{};
  for (std::size_t i = 0; i < fitted.size(); ++i) fitted[i] = device.m_eeprom[kV2TriggerBytes[i]];
  device.FitTriggerSettings(mode, fitted[0], fitted[1], fitted[2], fitted[3]);

  std::vector<EepromWrite> list;
  for (std::size_t i = 0; i < fitted.size(); ++i) {
    if (fitted[i] != device.m_eeprom[kV2TriggerBytes[i]]) list.push_back({kV2TriggerBytes[i], fitted[i]});
  }
  if (list.empty()) return EepromListOutcome::kWritten;
  if (enterConfig && !TaskEnterConfig(m_context)) return EepromListOutcome::kFailed;
  // A refused byte is not a lost unit: the task goes on, the views show the
  // image as the unit kept it, and the task's text says it did not succeed.
  const EepromListOutcome outcome = WriteEepromList(m_context, list);
  if (outcome == EepromListOutcome::kFailed) m_context.UnitLost();
  return outcome;
}

void SettingsTasks::QueueDtcViewOfGeneration() {
  const int type = m_context.links.device.m_deviceType;
  if (type == D_DeviceType_V2) m_context.links.notifier.QueueDtcView(kDtcViewV2);
  if (type == D_DeviceType_V3) m_context.links.notifier.QueueDtcView(kDtcViewV3);
}

void SettingsTasks::RestoreFactorySettings() {
  Device& device = m_context.links.device;
  WorkerNotifier& notifier = m_context.links.notifier;
  const bool v2 = device.m_deviceType == D_DeviceType_V2;
  const bool v3 = device.m_deviceType == D_DeviceType_V3;

  TraceWorkingTask(D_Task_RestoreFactorySettings);
  m_context.Status("Restoring...");
  if (!TaskModeBusy(m_context)) return;
  if (!TaskEnterConfig(m_context)) return;  // its answer is not looked at
  // The sensors present, as the image says before the restore.
  if (v2) device.m_triggerSensorMask = device.m_eeprom[kV2TriggerSensorMask];
  for (const int command : {DEV_RESTORE_FACTORY, DEV_READ_EEPROM_PART1, DEV_READ_EEPROM_PART2, DEV_READ_EEPROM_PART3,
                            DEV_READ_EEPROM_PART4}) {
    if (!m_context.Unit(command)) {
      m_context.UnitLost();
      return;
    }
  }
  bool refused = false;
  if (v2) {
    const EepromListOutcome outcome = FitAndWriteTriggerBytes(kFitFactory, false);
    if (outcome == EepromListOutcome::kFailed) return;
    refused = outcome == EepromListOutcome::kRefused;
  }
  if (device.IsV3FromVersion03()) {
    std::vector<EepromWrite> limits;
    for (const std::uint8_t address : kV3SelectorLimits) limits.push_back({address, 0});
    const EepromListOutcome outcome = WriteEepromList(m_context, limits);
    if (outcome == EepromListOutcome::kFailed) {
      m_context.UnitLost();
      return;
    }
    refused = refused || outcome == EepromListOutcome::kRefused;
  }
  if (!TaskModeIdle(m_context)) return;

  if (v2) notifier.QueueSettingsView(0x27);
  if (v3) notifier.QueueSettingsView(0xE3);
  QueueDtcViewOfGeneration();
  if (device.SupportsStatistics()) notifier.QueueStatisticsView(kStatisticsViewFill);
  FinishTask(m_context, D_Task_RestoreFactorySettings,
             refused ? kRefusedSaveText : "Factory settings restored successfully.");
}

void SettingsTasks::LoadV2OptimalSettings() {
  Device& device = m_context.links.device;
  TraceWorkingTask(D_Task_V2_LoadOptimalSettings);
  if (!TaskModeBusy(m_context)) return;
  device.m_triggerSensorMask = device.m_eeprom[kV2TriggerSensorMask];
  const EepromListOutcome outcome = FitAndWriteTriggerBytes(kFitV2Optimal, true);
  if (outcome == EepromListOutcome::kFailed) return;
  if (!TaskModeIdle(m_context)) return;
  m_context.links.notifier.QueueSettingsView(0x06);
  FinishTask(m_context, D_Task_V2_LoadOptimalSettings,
             outcome == EepromListOutcome::kRefused ? kRefusedSaveText : "Optimal settings loaded successfully.");
}

void SettingsTasks::LoadV3OptimalSettings() {
  Device& device = m_context.links.device;
  WorkerNotifier& notifier = m_context.links.notifier;
  TraceWorkingTask(D_Task_V3_LoadOptimalSettings);
  if (!TaskModeBusy(m_context)) return;

  // Every later failure ends in the task's own text, not in a loss state.
  const auto& image = device.m_eeprom;
  const int low = image[kV3TriggerLowHigh] << 8 | image[kV3TriggerLowLow];
  const int high = image[kV3TriggerHighHigh] << 8 | image[kV3TriggerHighLow];
  device.PendV3OptimalTrigger(low, high);
  std::string unusedMessage;
  const std::vector<EepromWrite> list = device.BuildSettingsWriteList(unusedMessage);

  bool failed = !m_context.Unit(DEV_ENTER_CONFIG) || !ConfigModeOpened(m_context);
  if (!failed) failed = WriteEepromList(m_context, list) != EepromListOutcome::kWritten;
  if (!m_context.SendMode(kAdapterModeIdle)) failed = true;

  if (failed) {
    m_context.Status("Unable to load optimal settings.");
  } else {
    notifier.QueueSettingsView(0x22);
    m_context.Status("Optimal settings loaded successfully.");
  }
  device.SetTask(D_Task_V3_LoadOptimalSettings, false);
  notifier.QueueErrorDialog(false);
}

void SettingsTasks::SwitchRegionalLock() {
  Device& device = m_context.links.device;
  Padrix& padrix = m_context.links.padrix;
  WorkerNotifier& notifier = m_context.links.notifier;
  TraceWorkingTask(D_Task_RegionalLockSwitch);

  // Every failure, of the adapter or the unit, ends in the task's own text.
  std::string message;
  bool failed = false;
  const bool busy = m_context.SendMode(kAdapterModeBusy);
  const bool configSent = m_context.Unit(DEV_ENTER_CONFIG);
  if (!busy || !configSent || !ConfigModeOpened(m_context)) {
    message = "Unable to change Regional Lock state.";
    failed = true;
  } else if (!device.SupportsRegionalLock() || !padrix.m_regionalLockCapable) {
    message = "Permission denied.";
    failed = true;
  } else {
    std::vector<EepromWrite> list;
    if (device.IsRegionalLockOn()) {
      device.m_eeprom[kRegionalLockByte] = 0;
      padrix.m_regionalLock = 0;
    } else {
      // With the lock byte at 1 the list builder holds the locked settings too.
      device.m_eeprom[kRegionalLockByte] = 1;
      padrix.m_regionalLock = 1;
      device.ClearPendingSettings();
      device.m_pendingSettings[kFireSelectorMode] = 1;
      device.m_pendingSettings[kCycleDetection] = 1;
      std::string unusedMessage;
      list = device.BuildSettingsWriteList(unusedMessage);
    }
    // The unit keeps the lock byte itself: without it the next connection
    // reads the lock as it was before the switch.
    list.push_back({static_cast<std::uint8_t>(kRegionalLockByte), device.m_eeprom[kRegionalLockByte]});
    const bool tellAdapter = WriteEepromList(m_context, list) == EepromListOutcome::kWritten;
    if (!tellAdapter) failed = true;
    if (tellAdapter && !m_context.Adapter(ADP_SET_REGIONAL_LOCK)) {
      message = "Unable to set Regional Lock state.";
      failed = true;
    }
    notifier.QueueEventReport("RegionalLockChanged");
  }
  if (!m_context.SendMode(kAdapterModeIdle)) failed = true;

  const std::string text = !failed            ? "Regional Lock state changed successfully."
                           : !message.empty() ? message
                                              : "Unexpected error occurred during changing Regional Lock state.";
  notifier.QueueDeviceInfo();
  notifier.QueueSettingsView(0x03);
  FinishTask(m_context, D_Task_RegionalLockSwitch, text);
}

void SettingsTasks::ClearTroubleCodes() {
  TraceWorkingTask(D_Task_ClearDTC);
  if (!TaskModeBusy(m_context)) return;
  if (!TaskEnterConfig(m_context)) return;  // its answer is not looked at
  if (!m_context.Unit(DEV_CLEAR_DTC)) {
    m_context.UnitLost();
    return;
  }
  if (!TaskModeIdle(m_context)) return;
  QueueDtcViewOfGeneration();
  FinishTask(m_context, D_Task_ClearDTC, "DTC cleared successfully.");
}

}  // namespace voltrane
