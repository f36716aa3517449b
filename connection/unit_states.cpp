/*
 * Walks a unit from the first probe to the connected state, one short step per call, each step
 * naming the state to run next. A silent unit circles through power off, power on and probe; one
 * that answers is identified, switched to turbo if both ends can, read out and, for a V2 unit,
 * corrected in its EEPROM. Steps talk to the hardware through the shared context and find the
 * answers in the fields of the device and adapter objects, so a state relies on what earlier
 * states have read. A failed command leaves the sequence through the lost-unit or lost-adapter
 * path, and the step must then end at once.
 */
#include "connection/unit_states.h"

#include <array>
#include <cstdint>

#include "connection/procedure_context.h"
#include "connection/procedure_texts.h"
#include "core/text_helpers.h"
#include "device/adapter_command.h"
#include "device/device.h"
#include "device/padrix.h"
#include "platform/trace.h"
#include "worker/worker_notifier.h"

namespace voltrane {
namespace {


// The adapter's indicator modes.
constexpr int kModeTasksWaiting = 1;
constexpr int kModeNoUnit = 2;
constexpr int kModeIdle = 3;

// Calls of state 8 that give the unit DEV_SET_TURBO (the first call only
// takes the adapter out of turbo).
constexpr std::uint8_t kTurboTries = 7;
// Probes in which the unit answered from its bootloader, then went silent
// after the power cycle; the next one counts its program as damaged.
constexpr std::uint8_t kBootloaderRoundsBeforeFailure = 4;

// The EEPROM byte at 0x1D counts as set only when it holds exactly 0xAC; SetFirstProgramFlag
// writes it when any other value is read.
constexpr std::uint8_t kFirstProgramFlagAddress = 0x1D;
constexpr std::uint8_t kFirstProgramFlagValue = 0xAC;
// GetAdc copies this byte into the device before the trigger settings are fitted.
constexpr std::uint8_t kTriggerSensorMaskAddress = 0x4D;
// The trigger setting bytes, in the order the fit takes them and the
// changed ones are written.
constexpr std::array<std::uint8_t, 4> kTriggerSettingAddresses = {0x02, 0x0F, 0x10, 0x11};

}  // namespace

// Runs one handler and returns; the next state is whatever that handler stored in the context. A
// handler that stores none, as PreDisconnected does between its tries, is meant to be entered
// again. A state outside this list is traced and otherwise ignored.
void UnitStates::RunState(int state) {
  ProcedureContext::TraceState(state);
  switch (state) {
    case E_ConnectionProcedure_Device_Pre_Disconnected: PreDisconnected(); return;
    case E_ConnectionProcedure_Device_Disconnected: Disconnected(); return;
    case E_ConnectionProcedure_Device_Not_Connected: NotConnected(); return;
    case E_ConnectionProcedure_Device_Pre_Reset: PreReset(); return;
    case E_ConnectionProcedure_Device_Reset: Reset(); return;
    case E_ConnectionProcedure_Device_Enable_Power_Supply: EnablePowerSupply(); return;
    case E_ConnectionProcedure_Device_Check_Firmware_State: CheckFirmwareState(); return;
    case E_ConnectionProcedure_Device_Get_Serial: GetSerial(); return;
    case E_ConnectionProcedure_Device_Get_PCB_Data: GetPcbData(); return;
    case E_ConnectionProcedure_Device_Enable_Turbo_Mode: EnableTurboMode(); return;
    case E_ConnectionProcedure_Device_Connected: Connected(); return;
    case E_ConnectionProcedure_Device_Connected_With_Unsupported_Software: ConnectedWithUnsupportedSoftware(); return;
    case E_ConnectionProcedure_Device_Connected_Without_Software: ConnectedWithoutSoftware(); return;
    case E_ConnectionProcedure_ZIREL_Pre_Reset_Without_Software: PreResetWithoutSoftware(); return;
    case E_ConnectionProcedure_ZIREL_Reset_Without_Software: ResetWithoutSoftware(); return;
    case E_ConnectionProcedure_ZIREL_Get_EEPROM_Part1:
      // Parts 1, 2, 3 and 5 differ just in the command and the state that follows, so they share
      // one handler. Part 4 has its own because its successor depends on the unit.
      GetEeprom(DEV_READ_EEPROM_PART1, E_ConnectionProcedure_ZIREL_Get_EEPROM_Part2);
      return;
    case E_ConnectionProcedure_ZIREL_Get_EEPROM_Part2:
      GetEeprom(DEV_READ_EEPROM_PART2, E_ConnectionProcedure_ZIREL_Get_EEPROM_Part3);
      return;
    case E_ConnectionProcedure_ZIREL_Get_EEPROM_Part3:
      GetEeprom(DEV_READ_EEPROM_PART3, E_ConnectionProcedure_ZIREL_Get_EEPROM_Part4);
      return;
    case E_ConnectionProcedure_ZIREL_Get_EEPROM_Part4: GetEepromPart4(); return;
    case E_ConnectionProcedure_ZIREL_Get_EEPROM_Part5:
      // Part 5 rejoins the path at the same state that part 4 chooses for units without a part 5.
      GetEeprom(DEV_READ_EEPROM_PART5, E_ConnectionProcedure_ZIREL_Restore_Statistics_Validation);
      return;
    case E_ConnectionProcedure_ZIREL_Get_ADC: GetAdc(); return;
    case E_ConnectionProcedure_ZIREL_Reconfigure_Trigger: ReconfigureTrigger(); return;
    case E_ConnectionProcedure_ZIREL_Set_First_Program_Flag: SetFirstProgramFlag(); return;
    case E_ConnectionProcedure_Device_Get_Version_After_Program_Failure: GetVersionAfterProgramFailure(); return;
    case E_ConnectionProcedure_Device_Get_Serial_After_Program_Failure: GetSerialAfterProgramFailure(); return;
    case E_ConnectionProcedure_Device_Get_PCB_Data_After_Program_Failure: GetPcbDataAfterProgramFailure(); return;
    case E_ConnectionProcedure_Device_Pre_Reset_After_Program_Failure: PreResetAfterProgramFailure(); return;
    case E_ConnectionProcedure_Device_Reset_After_Program_Failure: ResetAfterProgramFailure(); return;
    case E_ConnectionProcedure_Device_Connected_After_Program_Failure: ConnectedAfterProgramFailure(); return;
    default: return;
  }
}

// On false the lost-unit move is already made, so the caller has to return without another Next,
// which would replace that move.
bool UnitStates::UnitOrLost(int command) {
  if (m_context.Unit(command)) return true;
  m_context.UnitLost();
  return false;
}

bool UnitStates::Power(bool on) {
  // The power command takes no argument of its own, so the wanted level must be in m_powerOn
  // before it is sent.
  m_context.links.padrix.m_powerOn = on ? 1 : 0;
  if (m_context.Adapter(ADP_SET_POWER)) return true;
  m_context.AdapterLost();
  return false;
}

// There are three outcomes: written (true), declined by the unit (true, traced) and no valid
// answer (false, unit lost). True therefore does not prove that the byte changed. Address and
// value are cut to one byte, so callers must stay within 0 to 255; 0x11D would be written at 0x1D.
bool UnitStates::WriteEeprom(int address, int value) {
  if (m_context.WriteEeprom(static_cast<std::uint8_t>(address), static_cast<std::uint8_t>(value))) return true;
  // A unit that answers and declines the byte keeps its own value and is
  // still there: powering it again would only meet the same refusal.
  if (m_context.WriteRefused()) {
    TraceLine() << "\nEEPROM write refused by the unit at 0x" << ByteToHex(static_cast<std::uint8_t>(address));
    return true;
  }
  m_context.UnitLost();
  return false;
}

// Both callers ask this after DEV_GET_VERSION was answered, so the device's turbo support is
// judged on a fresh identification.
int UnitStates::AfterIdentification() const {
  const bool turboPossible = m_context.links.padrix.SupportsTurbo() && m_context.links.device.SupportsTurbo();
  return turboPossible ? E_ConnectionProcedure_Device_Enable_Turbo_Mode : E_ConnectionProcedure_Device_Get_Serial;
}

// Tries to bring a silent unit back without a power cycle, spread over several calls that are
// counted in m_turboRetries. Call 1 takes the adapter out of turbo, calls 2 to 8 each ask the unit
// once, and call 9 finds the count at 8, above kTurboTries, and gives the unit up. Each way out
// sets the count back to 0, so the next loss starts with the adapter again.
void UnitStates::PreDisconnected() {
  Device& device = m_context.links.device;
  Padrix& padrix = m_context.links.padrix;
  // A reference, because the count has to survive in the device between calls.
  std::uint8_t& tries = device.m_turboRetries;
  if (tries == 0) {
    // The adapter leaves turbo first; the unit is asked at the next calls.
    tries = 1;
    padrix.m_turbo = 0;
    // The field is tested again after the command: an adapter that answers but does not report
    // turbo off is treated like one that failed.
    if (!m_context.Adapter(ADP_SET_TURBO) || padrix.m_turbo != 0) {
      tries = 0;
      m_context.AdapterLost();
    }
    return;
  }
  if (tries > kTurboTries) {
    tries = 0;
    m_context.UnitLost();
    return;
  }
  // Counted before the question is sent, so that an unanswered one uses up a try as well.
  ++tries;
  device.m_turboMode = 1;
  if (!m_context.Unit(DEV_SET_TURBO)) return;  // asked again at the next call
  tries = 0;
  // The unit answered but did not take turbo. Asking again is not tried; it goes the way of a lost
  // unit.
  if (device.m_turboMode != 1) {
    m_context.UnitLost();
    return;
  }
  // The adapter follows only once the unit has confirmed turbo, so that both ends run at the same
  // speed.
  padrix.m_turbo = 1;
  if (m_context.Adapter(ADP_SET_TURBO) && padrix.m_turbo == 1) {
    // The unit never lost power here, so the procedure returns to the connected state without
    // identifying it again.
    m_context.Next(E_ConnectionProcedure_Device_Connected_With_Software);
  } else {
    m_context.AdapterLost();
  }
}

// Probes once for a unit. A waiting adapter update is looked at first, so it can start even when
// no unit is attached.
void UnitStates::NotConnected() {
  Device& device = m_context.links.device;
  Padrix& padrix = m_context.links.padrix;
  WorkerNotifier& notifier = m_context.links.notifier;
  if (padrix.m_tasks[U_Task_Update_ManualStart] || padrix.m_tasks[U_Task_Update_DownloadStart]) {
    m_context.stateBeforeUpdate = E_ConnectionProcedure_Device_Not_Connected;
    m_context.Next(E_ConnectionProcedure_Padrix_Update);
    return;
  }
  if (!m_context.Unit(DEV_GET_VERSION)) {
    // With no tasks the adapter shows mode 2, otherwise mode 1. The send also checks the adapter
    // itself: if it fails, the silence is not blamed on the unit.
    if (!m_context.SendModeIfChanged(device.m_taskCount == 0 ? kModeNoUnit : kModeTasksWaiting)) {
      m_context.AdapterLost();
      return;
    }
    notifier.QueueLabelAndColour(UiTarget::DeviceStatusText, m_context.Text(kTextNotConnected), ColourGrey);
    notifier.QueueControlValue(UiTarget::DevicePicture, UiPicture::DeviceNone);
    // Silence at this probe breaks the run of bootloader answers, so the count starts again from
    // 0.
    m_context.bootloaderRounds = 0;
    m_context.Next(E_ConnectionProcedure_Device_Pre_Reset);
    return;
  }
  // Only a bootloader's answer starts a round that may count towards a
  // damaged program (the round fails when the unit is silent after the
  // power cycle of states 13 and 14); any other answer ends the count, so
  // that a working unit power cycled for other reasons never adds up to one.
  if (device.m_firmwareState == D_FirmwareState_Bootloader) {
    // The round stays counted only if the unit is then silent in CheckFirmwareState, which clears
    // the count when it gets an answer.
    ++m_context.bootloaderRounds;
  } else {
    m_context.bootloaderRounds = 0;
  }
  notifier.QueueLabelAndColour(UiTarget::DeviceStatusText, m_context.Text(kTextSearching), ColourWhite);
  notifier.QueueControlValue(UiTarget::DevicePicture, UiPicture::DeviceReconnecting);
  if (!m_context.SendModeIfChanged(kModeIdle)) {
    m_context.AdapterLost();
    return;
  }
  // Tested before the firmware state, so that an answer without a recognised device is never taken
  // further.
  if (device.m_device == D_Device_NONE) {
    m_context.Next(E_ConnectionProcedure_Device_Disconnected);
  } else if (device.m_firmwareState == D_FirmwareState_Bootloader) {
    // A power cycle tells a bootloader waiting for a program from a program
    // that does not start: the unit is off for 40 ms, then state 13.
    m_context.Pause(40);
    // The result is not looked at here, because state 13 sends the next power command and checks
    // that one.
    padrix.m_powerOn = 0;
    (void)m_context.Adapter(ADP_SET_POWER);
    m_context.Next(E_ConnectionProcedure_Device_Enable_Power_Supply);
  } else if (device.m_firmwareState == D_FirmwareState_MainProgram) {
    // A running main program needs no power cycle and goes straight on to turbo or the serial
    // number.
    m_context.Next(AfterIdentification());
  } else if (device.m_device == D_Device_UNSUPPORTED) {
    // Serial number and board data are still read, since GetPcbData shows them for an unsupported
    // device.
    m_context.Next(E_ConnectionProcedure_Device_Get_Serial);
  } else {
    m_context.Next(E_ConnectionProcedure_Device_Disconnected);
  }
}

// First of the three states that search for a unit: power off, power on, probe. They repeat until
// the probe is answered, with pauses of 200 + 80 ms and 40 + 80 ms by turns.
void UnitStates::PreReset() {
  if (!Power(false)) return;
  // Off for 200 ms and 40 ms by turns: some units need the long cut to
  // restart, the short one keeps the search quick.
  m_context.Pause(m_context.powerOffToggle ? 40 : 200);
  m_context.powerOffToggle = !m_context.powerOffToggle;
  m_context.Next(E_ConnectionProcedure_Device_Reset);
}

void UnitStates::Reset() {
  if (!Power(true)) return;
  // Gives the unit time to start before NotConnected asks for its version.
  m_context.Pause(80);
  m_context.Next(E_ConnectionProcedure_Device_Not_Connected);
}

void UnitStates::EnablePowerSupply() {
  if (!Power(true)) return;
  // Rounds 1 to 4 go on to the probe in state 14. At the fifth the count is 5, above the limit of
  // 4, and the procedure turns to the program failure states.
  if (m_context.bootloaderRounds > kBootloaderRoundsBeforeFailure) {
    TraceLine() << "\n\n\nWYKRYTO USZKODZENIE PROGRAMU\n\n\n";
    m_context.bootloaderRounds = 0;
    m_context.Next(E_ConnectionProcedure_Device_Get_Version_After_Program_Failure);
    return;
  }
  // Longer than the 80 ms in Reset, because the next answer has to tell a started program from a
  // bootloader that is still waiting.
  m_context.Pause(400);
  m_context.Next(E_ConnectionProcedure_Device_Check_Firmware_State);
}

// Second probe, after the power cycle. If it stays unanswered, bootloaderRounds keeps its value,
// and that is how silent rounds add up.
void UnitStates::CheckFirmwareState() {
  Device& device = m_context.links.device;
  if (!UnitOrLost(DEV_GET_VERSION)) return;
  m_context.bootloaderRounds = 0;
  if (device.m_firmwareState == D_FirmwareState_MainProgram) {
    m_context.Next(AfterIdentification());
  } else if (device.m_firmwareState == D_FirmwareState_Bootloader) {
    if (!UnitOrLost(DEV_GET_PROGRAM_FLAG)) return;
    // A set flag means a program that should have started: power it again.
    m_context.Next(device.m_programFlag ? E_ConnectionProcedure_Device_Disconnected : AfterIdentification());
  } else {
    m_context.Next(E_ConnectionProcedure_Device_Disconnected);
  }
}

void UnitStates::GetSerial() {
  if (UnitOrLost(DEV_GET_SERIAL)) m_context.Next(E_ConnectionProcedure_Device_Get_PCB_Data);
}

// The fork after identification: a supported V2 or V3 unit in its main program goes on to the
// EEPROM, while a bootloader or a Korvaline is connected at once. Everything unsupported is shown
// on the page and parked in its own state.
void UnitStates::GetPcbData() {
  Device& device = m_context.links.device;
  WorkerNotifier& notifier = m_context.links.notifier;
  if (!UnitOrLost(DEV_GET_PCB_DATA)) return;
  if (device.m_device != D_Device_UNSUPPORTED && device.IsFirmwareSupported()) {
    if (device.m_firmwareState == D_FirmwareState_Bootloader) {
      m_context.Next(E_ConnectionProcedure_Device_Connected);
    } else if (device.m_firmwareState == D_FirmwareState_MainProgram && device.m_device == D_Device_ZIREL) {
      m_context.Next(E_ConnectionProcedure_ZIREL_Get_EEPROM_Part1);
    } else if (device.m_firmwareState == D_FirmwareState_MainProgram && device.m_device == D_Device_KORVALINE) {
      m_context.Next(E_ConnectionProcedure_Device_Connected);
    } else {
      // Supported but in neither known firmware state: start again from the lost-unit state.
      m_context.Next(E_ConnectionProcedure_Device_Disconnected);
    }
    return;
  }

  // A firmware the program cannot configure: shown, and kept for an update.
  const ColumnText version =
      device.m_device == D_Device_UNSUPPORTED ? DeviceColumn::UnsupportedVersion() : m_column.MainProgramVersion();
  m_column.ShowIdentityRows(version, "N/A");
  if (device.m_device == D_Device_ZIREL) {
    // A device type that is neither V2 nor V3 leaves the pictures as they were.
    if (device.m_deviceType == D_DeviceType_V2)
      m_column.ShowPictures(UiPicture::SchemeDeviceV2, UiPicture::DeviceUnitV2);
    if (device.m_deviceType == D_DeviceType_V3)
      m_column.ShowPictures(UiPicture::SchemeDeviceV3, UiPicture::DeviceUnitV3);
  } else if (device.m_device == D_Device_KORVALINE) {
    m_column.Show(UiTarget::DevicePicture, UiPicture::DeviceKorvaline);
    m_column.Show(UiTarget::DeviceSchemePicture, UiPicture::SchemeKorvaline);
  } else {
    m_column.Show(UiTarget::DevicePicture, UiPicture::DeviceUnknown);
    m_column.Show(UiTarget::DeviceSchemePicture, UiPicture::SchemeUnitOn);
  }
  notifier.QueueDeviceInfo();
  device.ResetState(0);
  m_column.SetUpdateButtons(false);
  notifier.QueueStatisticsView(unit_view::kStatsUnsupported);
  notifier.QueueEventReport("");
  m_context.Next(E_ConnectionProcedure_Device_Connected_With_Unsupported_Software);
}

// Switches the unit first and the adapter second. If the unit declines, the adapter is left alone
// and both stay slow, which is no error: the procedure goes on either way.
void UnitStates::EnableTurboMode() {
  Device& device = m_context.links.device;
  Padrix& padrix = m_context.links.padrix;
  device.m_turboMode = 1;
  if (!UnitOrLost(DEV_SET_TURBO)) return;
  if (device.m_turboMode == 1) {
    padrix.m_turbo = 1;
    if (!m_context.Adapter(ADP_SET_TURBO)) {
      m_context.AdapterLost();
      return;
    }
    if (padrix.m_turbo != 1) {
      // The adapter stays slow, so the unit must too.
      device.m_turboMode = 0;
      // The unit has to be told to go back, or the two ends would run at different speeds and the
      // serial number could not be read.
      if (!UnitOrLost(DEV_SET_TURBO)) return;
    }
  }
  m_context.Next(E_ConnectionProcedure_Device_Get_Serial);
}

// A part that cannot be read is not repeated on its own; the unit counts as lost, so later states
// do not work on a half-read copy.
void UnitStates::GetEeprom(int command, int next) {
  if (UnitOrLost(command)) m_context.Next(next);
}

void UnitStates::GetEepromPart4() {
  if (!UnitOrLost(DEV_READ_EEPROM_PART4)) return;
  // Only V3 firmware from 0.3 keeps the selector limits at 0x70.
  m_context.Next(m_context.links.device.IsV3FromVersion03()
                     ? E_ConnectionProcedure_ZIREL_Get_EEPROM_Part5
                     : E_ConnectionProcedure_ZIREL_Restore_Statistics_Validation);
}

void UnitStates::GetAdc() {
  Device& device = m_context.links.device;
  // Queued before the reading, so the view changes even when the command then fails.
  if (device.SupportsStatistics()) m_context.links.notifier.QueueStatisticsView(unit_view::kStatsCorrection);
  if (!UnitOrLost(DEV_GET_ADC)) return;
  if (device.m_device == D_Device_ZIREL && device.m_deviceType == D_DeviceType_V2) {
    // Read from the device's copy of the EEPROM, so the EEPROM states must have run before this
    // one.
    device.m_triggerSensorMask = device.m_eeprom[kTriggerSensorMaskAddress];
    m_context.Next(E_ConnectionProcedure_ZIREL_Reconfigure_Trigger);
  } else {
    m_context.Next(E_ConnectionProcedure_Device_Connected);
  }
}

// Lets the device adjust its four trigger bytes and writes back the ones that changed. If 5, 1, 2,
// 4 are stored and the fit gives 5, 1, 3, 4, the single write is 3 at address 0x10.
void UnitStates::ReconfigureTrigger() {
  Device& device = m_context.links.device;
  std::array<std::uint8_t, 4> stored{};
  for (std::size_t i = 0; i < stored.size(); ++i) stored[i] = device.m_eeprom[kTriggerSettingAddresses[i]];
  // The fit changes this copy in place; the stored values stay untouched as the reference for the
  // comparison.
  std::array<std::uint8_t, 4> fitted = stored;
  device.FitTriggerSettings(0, fitted[0], fitted[1], fitted[2], fitted[3]);
  if (fitted != stored) {
    // Configuration mode comes before the first write and is skipped when nothing differs.
    if (!UnitOrLost(DEV_ENTER_CONFIG)) return;
    for (std::size_t i = 0; i < fitted.size(); ++i) {
      // A lost unit ends the loop and the state; a declined byte does not, and the next one is
      // tried.
      if (fitted[i] != stored[i] && !WriteEeprom(kTriggerSettingAddresses[i], fitted[i])) return;
    }
  }
  m_context.Next(E_ConnectionProcedure_ZIREL_Set_First_Program_Flag);
}

// Concerns V2 units with Normal firmware 1.7 or 1.8; others pass straight to the connected state.
void UnitStates::SetFirstProgramFlag() {
  Device& device = m_context.links.device;
  const bool flagged = device.m_device == D_Device_ZIREL && device.m_deviceType == D_DeviceType_V2 &&
                       device.m_firmwareType == D_FirmwareType_Normal &&
                       (device.m_version == 1.8 || device.m_version == 1.7);
  if (flagged) {
    // The flag is read from the unit just before the test, and written only when it differs, so
    // later connections do not write it again.
    if (!UnitOrLost(DEV_READ_FIRST_PROGRAM_FLAG)) return;
    if (device.m_eeprom[kFirstProgramFlagAddress] != kFirstProgramFlagValue) {
      if (!UnitOrLost(DEV_ENTER_CONFIG)) return;
      if (!WriteEeprom(kFirstProgramFlagAddress, kFirstProgramFlagValue)) return;
    }
  }
  m_context.Next(E_ConnectionProcedure_Device_Connected);
}

}  // namespace voltrane
