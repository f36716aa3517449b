// The unit states around a connection: the lost unit reset everywhere it
// showed, the identified device shown and its pending tasks settled, and
// the states of a device that only waits for a firmware update.
#include "connection/unit_states.h"

#include <array>
#include <cstdint>

#include "connection/procedure_context.h"
#include "device/adapter_command.h"
#include "device/device.h"
#include "device/padrix.h"
#include "worker/update_selection_queue.h"
#include "worker/worker_notifier.h"

namespace voltrane {
namespace {

// Mode words of the device version picker as these states send them.
constexpr std::uint16_t kPickerCleared = 0x008;

// Adapter modes: tasks wait for a unit; and the two modes of a device
// without a usable program, by turns.
constexpr int kModeTasksWaiting = 1;
constexpr int kModeIdle = 3;
constexpr int kModeNoProgram = 0;

// Tasks only a V3 unit can run, in the order they are tested.
constexpr std::array<int, 9> kV3OnlyTasks = {
    D_Task_V3_LoadOptimalSettings, D_Task_V3_SelCalibStep1,  D_Task_V3_SelCalibStep2,
    D_Task_V3_SelCalibStep3,       D_Task_V3_SelCalibStep4,  D_Task_V3_SelCalibStepSave,
    D_Task_V3_TrigCalibStep1,      D_Task_V3_TrigCalibStep2, D_Task_V3_TrigCalibStepSave};

}  // namespace

// Reads the two flags that start an update and leaves them set. The waiting states ask this ahead
// of their own unit command and, on true, record themselves in stateBeforeUpdate before moving to
// the update state.
bool UnitStates::UnitUpdateRequested() const {
  const Device& device = m_context.links.device;
  return device.GetTask(D_Task_Update_ManualStart) || device.GetTask(D_Task_Update_DownloadStart);
}

// Sends mode 3 and mode 0 by turns, one per call: with blinkToggle false the call sends 3 and
// leaves it true, so the next call sends 0. On false the adapter loss has already been reported,
// so the caller must return without choosing another state.
bool UnitStates::AlternateMode() {
  const int mode = m_context.blinkToggle ? kModeNoProgram : kModeIdle;
  m_context.blinkToggle = !m_context.blinkToggle;
  if (m_context.SendModeIfChanged(mode)) return true;
  m_context.AdapterLost();
  return false;
}

// Clears the device and its views, then brings the adapter to its waiting mode with turbo off.
// Both adapter steps return on failure, so the move to the pre-reset state at the end cannot
// replace the adapter loss.
void UnitStates::Disconnected() {
  Device& device = m_context.links.device;
  Padrix& padrix = m_context.links.padrix;
  WorkerNotifier& notifier = m_context.links.notifier;
  // Read ahead of ResetState so that the branches below go by the unit that was connected,
  // whatever the reset does to these fields.
  const int kind = device.m_device;
  const int generation = device.m_deviceType;
  device.ResetState(1);

  m_column.ShowNoDevice();
  notifier.QueueDeviceInfo();
  if (generation == D_DeviceType_V2) notifier.QueueSensorStatus(unit_view::kSensorReset);
  if (generation == D_DeviceType_V3) notifier.QueueSensorsView(unit_view::kSensorReset);
  notifier.QueueDtcView(unit_view::kDtcClear);
  m_context.links.selection.SelectDeviceUpdate(kPickerCleared, m_context.links.updateList);

  // Pending tasks change the stored adapter mode to 1; with none, the mode already stored is the
  // one sent again below.
  if (device.m_taskCount != 0) {
    padrix.m_adapterMode = kModeTasksWaiting;
    if (kind == D_Device_ZIREL) {
      // The error dialog shows the failure text its request put there.
      m_context.Status("Error during communication with device.");
      notifier.QueueErrorDialog(true);
    }
  }
  // Sent even when unchanged: the adapter may have reset its own.
  if (!m_context.SendMode(padrix.m_adapterMode)) {
    m_context.AdapterLost();
    return;
  }
  // Runs only while turbo is recorded as on, so a later pass that finds m_turbo at 0 sends no
  // command.
  if (padrix.SupportsTurbo() && padrix.m_turbo == 1) {
    padrix.m_turbo = 0;
    if (!m_context.Adapter(ADP_SET_TURBO)) {
      m_context.AdapterLost();
      return;
    }
  }
  m_context.Next(E_ConnectionProcedure_Device_Pre_Reset);
}

// A device of neither kind goes back to the disconnected state.
void UnitStates::Connected() {
  switch (m_context.links.device.m_device) {
    case D_Device_ZIREL: ConnectedUnit(); return;
    case D_Device_KORVALINE: ConnectedKorvaline(); return;
    default: m_context.Next(E_ConnectionProcedure_Device_Disconnected); return;
  }
}

// Fills the views for the unit, then settles the tasks left from before. The trouble-code view
// needs both the main program and a known generation, while the settings view needs only the
// generation.
void UnitStates::ConnectedUnit() {
  Device& device = m_context.links.device;
  WorkerNotifier& notifier = m_context.links.notifier;
  UpdateSelectionQueue& selection = m_context.links.selection;
  const bool main = device.m_firmwareState == D_FirmwareState_MainProgram;
  const bool v2 = device.m_deviceType == D_DeviceType_V2;
  const bool v3 = device.m_deviceType == D_DeviceType_V3;

  m_column.ShowLinksOn();
  // A unit that is neither V2 nor V3 keeps this scheme; the generation checks further down replace
  // it otherwise.
  m_column.Show(UiTarget::DeviceSchemePicture, UiPicture::SchemeDeviceV2);
  m_column.ShowIdentityTexts(main ? m_column.MainProgramVersion() : m_column.BootloaderVersion(),
                             m_column.NotChecked());
  // Chosen early, and nothing later in this method calls Next, so cancelling tasks does not change
  // where the unit goes.
  m_context.Next(main ? E_ConnectionProcedure_Device_Connected_With_Software
                      : E_ConnectionProcedure_Device_Connected_Without_Software);
  if (v2) m_column.ShowPictures(UiPicture::SchemeDeviceV2, UiPicture::DeviceUnitV2);
  if (v3) m_column.ShowPictures(UiPicture::SchemeDeviceV3, UiPicture::DeviceUnitV3);
  if (main && device.m_betaNumber != 0) m_context.Status("The connected device has a beta firmware version.");

  device.ResetState(0);
  notifier.QueueDeviceInfo();
  m_column.SetUpdateButtons(true);
  if (main && v2) notifier.QueueDtcView(unit_view::kDtcV2);
  if (main && v3) notifier.QueueDtcView(unit_view::kDtcV3);
  notifier.QueueStatisticsView(device.SupportsStatistics() ? unit_view::kStatsFill : unit_view::kStatsUnsupported);
  if (v2) notifier.QueueSettingsView(unit_view::kSettingsV2);
  if (v3) notifier.QueueSettingsView(unit_view::kSettingsV3);
  selection.CheckDeviceUpdates();
  selection.SelectDeviceUpdate(DevicePickerMode::Replace, m_context.links.updateList);

  // Must run before the count is tested: a cancellation here empties the task list, and the
  // settings page then needs its refresh from this method because no task will bring it.
  SettlePendingTasks();
  // Tasks that stay pending refresh the settings page when they run.
  if (device.m_taskCount == 0 && main) {
    notifier.QueueSettingsView(unit_view::kSettingsIdleFirst);
    notifier.QueueSettingsView(unit_view::kSettingsIdleSecond);
  }
  notifier.QueueEventReport("");
}

// Keeps or drops the pending tasks as a whole; they are never filtered one by one. They survive
// only on a unit that runs its main program, matches their generation and is the one they were
// meant for.
void UnitStates::SettlePendingTasks() {
  Device& device = m_context.links.device;
  if (device.m_taskCount == 0) return;
  const auto cancel = [&](const char* reason) {
    device.ClearTasks();
    m_context.links.notifier.QueueErrorDialog(false);
    m_context.Status(reason);
  };

  bool mismatch = false;
  if (device.m_deviceType == D_DeviceType_V2) {
    // One V3 task is enough: a V2 unit with D_Task_V3_SelCalibStep1 and D_Task_ReadConfig pending
    // loses both.
    for (int task : kV3OnlyTasks) mismatch = mismatch || device.GetTask(task);
  } else if (device.m_deviceType == D_DeviceType_V3) {
    mismatch = device.GetTask(D_Task_V2_LoadOptimalSettings);
  }
  if (mismatch) cancel("Device type does not match. Operations cancelled.");
  // Stops here after a mismatch, so that a second reason does not overwrite the first on the
  // status line.
  if (device.m_taskCount == 0) return;

  if (device.m_firmwareState == D_FirmwareState_MainProgram) {
    // An empty task serial number ties the tasks to no unit, so any unit may run them. Otherwise
    // serial number and generation must both match: the same serial number with V2 recorded and V3
    // connected still counts as another unit.
    const bool anotherUnit =
        !device.m_taskSerialNumber.empty() &&
        (device.m_serialNumber != device.m_taskSerialNumber || device.m_deviceType != device.m_taskDeviceType);
    if (anotherUnit) cancel("Another device has been connected, operation cancelled.");
  } else {
    cancel("All operations cancelled.");
  }
}

// The counterpart of ConnectedUnit without trouble-code, statistics or settings views; pending
// tasks are dropped without looking at which they are.
void UnitStates::ConnectedKorvaline() {
  Device& device = m_context.links.device;
  WorkerNotifier& notifier = m_context.links.notifier;
  UpdateSelectionQueue& selection = m_context.links.selection;
  const bool main = device.m_firmwareState == D_FirmwareState_MainProgram;

  notifier.QueueDeviceInfo();
  m_column.ShowLinksOn();
  m_column.Show(UiTarget::DeviceSchemePicture, UiPicture::SchemeKorvaline);
  m_column.ShowIdentityTexts(main ? m_column.MainProgramVersion() : m_column.BootloaderVersion(),
                             m_column.NotChecked());
  m_context.Next(main ? E_ConnectionProcedure_Device_Connected_With_Software
                      : E_ConnectionProcedure_Device_Connected_Without_Software);
  m_column.Show(UiTarget::DevicePicture, UiPicture::DeviceKorvaline);
  device.ResetState(0);
  selection.CheckDeviceUpdates();
  selection.SelectDeviceUpdate(DevicePickerMode::Replace, m_context.links.updateList);
  m_column.SetUpdateButtons(true);
  // The Korvaline runs none of the unit's tasks.
  if (device.m_taskCount != 0) {
    device.ClearTasks();
    notifier.QueueErrorDialog(false);
    m_context.Status("Another device has been connected, operation cancelled.");
  }
  notifier.QueueEventReport("");
}

// Polls the version so that a lost unit is noticed. The result is ignored because no step follows
// it, and an answer leaves the state unchanged.
void UnitStates::ConnectedWithUnsupportedSoftware() {
  m_context.Pause(200);
  if (UnitUpdateRequested()) {
    m_context.stateBeforeUpdate = E_ConnectionProcedure_Device_Connected_With_Unsupported_Software;
    m_context.Next(E_ConnectionProcedure_Device_Update);
    return;
  }
  (void)UnitOrLost(DEV_GET_VERSION);
}

// Waits for an update request or for a main program to appear. The version poll comes before the
// device and firmware checks so that they judge the latest answer.
void UnitStates::ConnectedWithoutSoftware() {
  Device& device = m_context.links.device;
  if (UnitUpdateRequested()) {
    m_context.stateBeforeUpdate = E_ConnectionProcedure_Device_Connected_Without_Software;
    m_context.Next(E_ConnectionProcedure_Device_Update);
    return;
  }
  if (!UnitOrLost(DEV_GET_VERSION)) return;
  const bool known = device.m_device == D_Device_ZIREL || device.m_device == D_Device_KORVALINE;
  // A ZIREL unit still has its EEPROM to be read before it can be shown as connected; a Korvaline
  // goes there directly.
  if (device.m_firmwareState == D_FirmwareState_MainProgram) {
    if (device.m_device == D_Device_ZIREL) {
      m_context.Next(E_ConnectionProcedure_ZIREL_Get_EEPROM_Part1);
    } else if (device.m_device == D_Device_KORVALINE) {
      m_context.Next(E_ConnectionProcedure_Device_Connected);
    } else {
      m_context.Next(E_ConnectionProcedure_Device_Disconnected);
    }
    return;
  }
  if (!AlternateMode()) return;
  // A known device stays in this state, and the pause spaces the mode changes and polls.
  if (known) {
    m_context.Pause(300);
  } else {
    m_context.Next(E_ConnectionProcedure_Device_Disconnected);
  }
}

// First half of a power cycle: power off, a short wait, then ResetWithoutSoftware turns it on
// again and returns to the waiting state.
void UnitStates::PreResetWithoutSoftware() {
  if (!Power(false)) return;
  m_context.Pause(50);
  m_context.Next(E_ConnectionProcedure_ZIREL_Reset_Without_Software);
}

void UnitStates::ResetWithoutSoftware() {
  if (!Power(true)) return;
  m_context.Pause(400);
  m_context.Next(E_ConnectionProcedure_Device_Connected_Without_Software);
}

// Starts a chain of version, serial number and PCB data, one command per state. Each step moves on
// only when the unit answered.
void UnitStates::GetVersionAfterProgramFailure() {
  if (UnitOrLost(DEV_GET_VERSION)) m_context.Next(E_ConnectionProcedure_Device_Get_Serial_After_Program_Failure);
}

void UnitStates::GetSerialAfterProgramFailure() {
  if (UnitOrLost(DEV_GET_SERIAL)) m_context.Next(E_ConnectionProcedure_Device_Get_PCB_Data_After_Program_Failure);
}

// Ends the chain by showing what the three answers identified, then starts the power cycle. A
// ZIREL unit of unknown generation gets the unknown-device picture, while a device of neither kind
// leaves the pictures as they were.
void UnitStates::GetPcbDataAfterProgramFailure() {
  Device& device = m_context.links.device;
  if (!UnitOrLost(DEV_GET_PCB_DATA)) return;
  m_column.ShowIdentityRows(m_column.ProgramFailureVersion(), m_column.NotChecked());
  if (device.m_device == D_Device_ZIREL) {
    if (device.m_deviceType == D_DeviceType_V2) {
      m_column.ShowPictures(UiPicture::SchemeDeviceV2, UiPicture::DeviceUnitV2);
    } else if (device.m_deviceType == D_DeviceType_V3) {
      m_column.ShowPictures(UiPicture::SchemeDeviceV3, UiPicture::DeviceUnitV3);
    } else {
      m_column.ShowPictures(UiPicture::SchemeUnitOn, UiPicture::DeviceUnknown);
    }
  } else if (device.m_device == D_Device_KORVALINE) {
    m_column.ShowPictures(UiPicture::SchemeKorvaline, UiPicture::DeviceKorvaline);
  }
  device.ResetState(0);
  m_column.SetUpdateButtons(true);
  m_context.links.notifier.QueueEventReport("");
  m_context.Next(E_ConnectionProcedure_Device_Pre_Reset_After_Program_Failure);
}

// Powers the unit off; ResetAfterProgramFailure powers it on again and waits before the version is
// asked for.
void UnitStates::PreResetAfterProgramFailure() {
  if (!Power(false)) return;
  m_context.Pause(50);
  m_context.Next(E_ConnectionProcedure_Device_Reset_After_Program_Failure);
}

void UnitStates::ResetAfterProgramFailure() {
  if (!Power(true)) return;
  m_context.Pause(150);
  m_context.Next(E_ConnectionProcedure_Device_Connected_After_Program_Failure);
}

// One round of a loop: test for an update request, poll the version, switch the adapter mode, then
// power the unit off and on and come back. An update can therefore start only once per power
// cycle, and the loop ends only through that request or a loss.
void UnitStates::ConnectedAfterProgramFailure() {
  if (UnitUpdateRequested()) {
    // A refused update comes back here, whatever state recorded one before.
    m_context.stateBeforeUpdate = E_ConnectionProcedure_Device_Connected_After_Program_Failure;
    m_context.Next(E_ConnectionProcedure_Device_Update);
    return;
  }
  if (!UnitOrLost(DEV_GET_VERSION)) return;
  if (!AlternateMode()) return;
  m_context.Next(E_ConnectionProcedure_Device_Pre_Reset_After_Program_Failure);
}

}  // namespace voltrane
