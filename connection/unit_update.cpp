/*
 * Carries out a firmware update of the connected unit as a chain of task flags kept in the device.
 * Each call runs the first flag found set, and a step hands over by clearing its own flag and
 * setting the next. A start step loads, decodes and checks the image; if it passes, the interface
 * is locked, stored settings that would not suit the new firmware are corrected, and the reset and
 * upload steps follow. The chain ends in success or failure, both of which unlock the interface
 * and choose the connection state to go on with. A start that is refused returns to the state it
 * came from, before anything was locked.
 */
#include "connection/unit_update.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "connection/procedure_context.h"
#include "online/update_locations.h"
#include "connection/procedure_state.h"
#include "core/update_entry.h"
#include "device/d_device.h"
#include "device/d_device_type.h"
#include "device/d_firmware_state.h"
#include "device/d_firmware_type.h"
#include "device/d_task.h"
#include "device/device.h"
#include "device/device_command.h"
#include "device/padrix.h"
#include "platform/trace.h"
#include "worker/ui_target.h"
#include "worker/update_selection_queue.h"
#include "worker/worker_notifier.h"

namespace voltrane {
namespace {

// RunState selects this state again at the start of each call, so the update continues until a
// step chooses another.
constexpr int kState = E_ConnectionProcedure_Device_Update;

// The update tasks in the order their flags are tested: the first set flag
// runs. Abort comes first so that it takes effect at the next call.
constexpr std::array<int, 28> kUpdateTaskOrder = {
    D_Task_Update_Abort,
    D_Task_Update_DownloadStart,
    D_Task_Update_ManualStart,
    D_Task_Update_ResetStatistics,
    D_Task_Update_Restore_Valid_Equalizer,
    D_Task_Update_Restore_Valid_GearRatio,
    D_Task_Update_Set_Default_ActiveBreak,
    D_Task_Update_PreReset,
    D_Task_Update_Reset,
    D_Task_Update_AfterReset,
    D_Task_Update_GetSerialNumber,
    D_Task_Update_GetPCBData,
    D_Task_Update_ClearProgramFlag,
    D_Task_Update_EnableLeds,
    D_Task_Update_ReenableLeds,
    D_Task_Update_ReconnectDevice_PreReset,
    D_Task_Update_ReconnectDevice_Reset,
    D_Task_Update_ReconnectDevice,
    D_Task_Update_ReconnectDevice_2,
    D_Task_Update_ReconnectDevice_3,
    D_Task_Update_WriteBlocks,
    D_Task_Update_ReuploadBlocks,
    D_Task_Update_RecalculateLRCTable,
    D_Task_Update_GetLRCTable,
    D_Task_Update_RunNewProgram,
    D_Task_Update_CheckRestart,
    D_Task_Update_Success,
    D_Task_Update_Failed,
};

// The product kind an update-list entry must name for the connected unit.
struct UnitKindRow {
  // Device type and firmware type are matched together; the text is what the list entry has to
  // carry.
  int deviceType;
  int firmwareType;
  const char* kind;
};
constexpr std::array<UnitKindRow, 6> kUnitKinds = {{
    {D_DeviceType_V2, D_FirmwareType_Basic, "ZIREL_V2_BASIC"},
    {D_DeviceType_V2, D_FirmwareType_Normal, "ZIREL_V2_NORMAL"},
    {D_DeviceType_V2, D_FirmwareType_Advanced, "ZIREL_V2_ADVANCED"},
    {D_DeviceType_V3, D_FirmwareType_Basic, "ZIREL_V3_BASIC"},
    {D_DeviceType_V3, D_FirmwareType_Normal, "ZIREL_V3_NORMAL"},
    {D_DeviceType_V3, D_FirmwareType_Advanced, "ZIREL_V3_ADVANCED"},
}};

// V2 boards whose hardware the downloadable firmware no longer supports.
constexpr std::array<const char*, 2> kUnsupportedV2Boards = {"2016_08_03_P_1.0", "2016_07_13_P_1.0"};

// Settings a Basic or Advanced unit must hold before it takes a Basic
// firmware (address, value), written in this order when they differ; the
// brake mode at 0x05 comes first and has a rule of its own.
struct EepromByte {
  // Kept as int, but WriteEeprom cuts both to a byte, so they must lie between 0 and 255.
  int address;
  int value;
};
constexpr std::array<EepromByte, 8> kBasicFirmwareSettings = {{
    {0x00, 0}, {0x06, 0}, {0x07, 0}, {0x01, 1}, {0x0A, 0}, {0x08, 5}, {0x0D, 0}, {0x0E, 0},
}};

// Mode words of the version pickers during and after an update.
constexpr std::uint16_t kPickerNewList = 0x01;
// Given to the program picker when an upload starts; RestoreInterface replaces it with
// kPickerNewList.
constexpr std::uint16_t kPickerLocked = 0x08;
constexpr std::uint16_t kPickerOwnUpdate = 0x10;
constexpr std::uint16_t kPickerOtherUpdate = 0x20;
constexpr std::uint16_t kPickerUpdateOver = 0x40;

// StartUpload switches these tabs off and RestoreInterface switches them on again, both from this
// one list, so that none can stay locked.
constexpr std::array<UiTarget, 4> kPageTabs = {UiTarget::TabSettings, UiTarget::TabSensors,
                                               UiTarget::TabStatistics, UiTarget::TabDtc};

bool Near(double value, double wanted) { return std::fabs(value - wanted) < 1e-6; }

// A V2 unit with Normal firmware gives "ZIREL_V2_NORMAL". A Korvaline is recognised first,
// whatever its type fields hold. A pair missing from the table gives "UNKNOWN", which does not
// match the kinds listed above, so no such firmware is loaded for it.
std::string ExpectedKind(const Device& device) {
  if (device.m_device == D_Device_KORVALINE) return "KRV";
  for (const UnitKindRow& row : kUnitKinds) {
    if (row.deviceType == device.m_deviceType && row.firmwareType == device.m_firmwareType) return row.kind;
  }
  return "UNKNOWN";
}

}  // namespace

void UnitUpdate::RunState(int /*state*/) {
  // Set before the task runs, so that a task that picks another state has the last word.
  m_context.Next(kState);
  const Device& device = m_context.links.device;
  for (int task : kUpdateTaskOrder) {
    if (!device.GetTask(task)) continue;
    ProcedureContext::TraceUnitTask(kState, task);
    RunTask(task);
    // One task per call: a flag set by this task waits for the next call, which lets an abort set
    // in between come first.
    return;
  }
  TraceLine() << "\n" << ConnectionProcedureStateName(kState) << ": End";
  // No flag is left, so nothing can carry the update on; the procedure looks for the unit afresh.
  m_context.Next(E_ConnectionProcedure_Device_Disconnected);
}

// A task needs a case here as well as its place in kUpdateTaskOrder. With a place but no case, its
// flag would stay set and be picked again at every call, holding up the tasks after it.
void UnitUpdate::RunTask(int task) {
  switch (task) {
    case D_Task_Update_Abort: Abort(); return;
    case D_Task_Update_DownloadStart: DownloadStart(); return;
    case D_Task_Update_ManualStart: ManualStart(); return;
    case D_Task_Update_ResetStatistics: ResetStatistics(); return;
    case D_Task_Update_Restore_Valid_Equalizer: RestoreValidEqualizer(); return;
    case D_Task_Update_Restore_Valid_GearRatio: RestoreValidGearRatio(); return;
    case D_Task_Update_Set_Default_ActiveBreak: SetDefaultActiveBrake(); return;
    case D_Task_Update_PreReset: PreReset(); return;
    case D_Task_Update_Reset: Reset(); return;
    case D_Task_Update_AfterReset: AfterReset(); return;
    case D_Task_Update_GetSerialNumber: GetSerialNumber(); return;
    case D_Task_Update_GetPCBData: GetPcbData(); return;
    case D_Task_Update_ClearProgramFlag: ClearProgramFlag(); return;
    case D_Task_Update_EnableLeds: EnableLeds(); return;
    case D_Task_Update_ReenableLeds: ReenableLeds(); return;
    case D_Task_Update_ReconnectDevice_PreReset: ReconnectPreReset(); return;
    case D_Task_Update_ReconnectDevice_Reset: ReconnectReset(); return;
    case D_Task_Update_ReconnectDevice: ReconnectDevice(); return;
    case D_Task_Update_ReconnectDevice_2: ReconnectDevice2(); return;
    case D_Task_Update_ReconnectDevice_3: ReconnectDevice3(); return;
    case D_Task_Update_WriteBlocks: WriteBlocks(); return;
    case D_Task_Update_ReuploadBlocks: ReuploadBlocks(); return;
    case D_Task_Update_RecalculateLRCTable: RecalculateLrcTable(); return;
    case D_Task_Update_GetLRCTable: GetLrcTable(); return;
    case D_Task_Update_RunNewProgram: RunNewProgram(); return;
    case D_Task_Update_CheckRestart: CheckRestart(); return;
    case D_Task_Update_Success: Success(); return;
    case D_Task_Update_Failed: Failed(); return;
    default: return;
  }
}

// --- Start ---

void UnitUpdate::ResetCounters() {
  // Both starts call this first, so that counts left by an earlier update do not use up the tries
  // of the new one. bootloaderRounds belongs to the connection states, which count bootloader
  // answers in it.
  m_context.bootloaderRounds = 0;
  m_context.reuploadDone = false;
  m_context.restartChecks = 0;
  m_context.resetTries = 0;
  m_context.blockRetries = 0;
  m_context.reconnectTries = 0;
  m_context.firstBlock = true;
  m_reconnectCycles = 0;
  m_reuploadRounds = 0;
}

// Ends an update that has not begun to touch the unit. The start flag must go, or the same start
// would run again when this state is next entered. No control needs unlocking, because StartUpload
// has not run yet.
void UnitUpdate::Refuse(int startTask, const std::string& text) {
  Clear(startTask);
  m_context.Status(text);
  m_context.Next(m_context.stateBeforeUpdate);
}

// An image of no block would leave the unit without a program after the
// reset, so it is refused like one too large to take.
bool UnitUpdate::BlockCountAccepted(int startTask) {
  // Both callers decode the image first, so this is the count of the new one. From 1 up to and
  // including kMaxBlocks it passes; otherwise the number is shown in the message.
  const int count = m_context.links.device.m_blockCount;
  if (count > 0 && count <= kMaxBlocks) return true;
  Refuse(startTask, "Failed to load data [Internal error 666] (" + std::to_string(count) + ")");
  return false;
}

// Checks run in order: device, list entry, download, decoding, board, block count. Each failure
// ends in Refuse and a return, so StartUpload is reached only with an image that passed them all.
void UnitUpdate::DownloadStart() {
  Device& device = m_context.links.device;
  ResetCounters();
  // 0 marks a download, 1 in ManualStart a file from disk.
  device.m_updateSource = 0;

  // A copy, so that the checks and the address are made from one and the same entry.
  const UpdateEntry entry = device.m_updateEntry;
  const bool unit = device.m_device == D_Device_ZIREL;
  if (!unit && device.m_device != D_Device_KORVALINE) {
    Refuse(D_Task_Update_DownloadStart, "Device not connected.");
    return;
  }
  // The kind must match exactly. The target must name this very board, unless it is "IGNORE",
  // which fits every board of that kind.
  bool loaded = entry.m_kind == ExpectedKind(device) &&
                (entry.m_target == "IGNORE" || entry.m_target == device.m_pcbDataText);
  if (loaded) {
    // The file name comes from the server's list: checked and escaped
    // before it becomes part of an address ("" when it is refused).
    const std::string url = FirmwareUrl(m_context.links.updateBaseUrl, unit ? "bin_ZIREL/" : "bin_KRV/", entry.m_fileName);
    std::vector<std::uint8_t> bytes;
    // The order matters: an empty address stops before the download is tried, and the download
    // function is tested before it is called.
    loaded = !url.empty() && m_context.links.download && m_context.links.download(url, bytes);
    // The device's earlier file is replaced only after a successful download.
    if (loaded) device.m_rawFirmwareFile = std::move(bytes);
  }
  // A wrong entry, a refused file name and a failed download all end here with the same message.
  if (!loaded) {
    Refuse(D_Task_Update_DownloadStart, "Failed to load firmware data.");
    return;
  }
  std::string error;
  if (!device.DecodeFirmwareFile(error)) {
    Refuse(D_Task_Update_DownloadStart, "Failed to load firmware data [" + error + "]");
    return;
  }
  // The board check applies to V2 units; for V3 units and the Korvaline the block count is the
  // next test.
  if (unit && device.m_deviceType == D_DeviceType_V2) {
    for (const char* board : kUnsupportedV2Boards) {
      if (device.m_pcbDataText == board) {
        Refuse(D_Task_Update_DownloadStart,
               "Unsupported ZIREL version - contact with VANT to get more information.");
        return;
      }
    }
  }
  if (!BlockCountAccepted(D_Task_Update_DownloadStart)) return;
  m_context.Status("Uploading... (Calculating remaining time...)");
  StartUpload(D_Task_Update_DownloadStart);
}

// Same course as a download, except that the bytes come from the chosen file and no list entry is
// involved.
void UnitUpdate::ManualStart() {
  Device& device = m_context.links.device;
  ResetCounters();
  device.m_updateSource = 1;

  if (device.m_firmwareFilePath.empty()) {
    Refuse(D_Task_Update_ManualStart, "Firmware file not selected.");
    return;
  }
  // Emptied before loading, so that bytes of an earlier image cannot be decoded in place of the
  // new file.
  device.m_rawFirmwareFile.clear();
  if (!device.LoadFirmwareFile(device.m_firmwareFilePath)) {
    Refuse(D_Task_Update_ManualStart, "Invalid file.");
    return;
  }
  std::string error;
  if (!device.DecodeFirmwareFile(error)) {
    Refuse(D_Task_Update_ManualStart, "Failed to load data [" + error + "]");
    return;
  }
  if (!BlockCountAccepted(D_Task_Update_ManualStart)) return;
  m_context.Status("Uploading... (Calculating estimated time...)");
  StartUpload(D_Task_Update_ManualStart);
}

// The point where the update takes hold. Controls that could start another update are switched off
// first, then the upload is set to its first block. From here on the end has to go through Success
// or Failed, since RestoreInterface is what unlocks the controls.
void UnitUpdate::StartUpload(int startTask) {
  WorkerNotifier& notifier = m_context.links.notifier;
  UpdateSelectionQueue& selection = m_context.links.selection;
  const std::vector<UpdateEntry>& list = m_context.links.updateList;
  for (UiTarget tab : kPageTabs) notifier.QueueToggleState(tab, false);
  notifier.QueueButtonState(UiTarget::BtnDeviceCheckUpdates, false);
  selection.SelectProgramUpdate(kPickerLocked, list);
  notifier.QueueButtonState(UiTarget::BtnPadrixCheckUpdates, false);
  selection.SelectAdapterUpdate(kPickerOtherUpdate, list);
  notifier.QueueButtonState(UiTarget::BtnPadrixManualUpdate, false);
  notifier.QueueButtonState(UiTarget::BtnVltCheckUpdates, false);
  selection.SelectDeviceUpdate(kPickerOwnUpdate, list);
  notifier.QueueButtonState(UiTarget::BtnDeviceManualUpdate, false);
  notifier.QueueProgressBar(UiTarget::DeviceProgressBar, true);
  Device& device = m_context.links.device;
  device.m_blockIndex = 0;
  // A list left by an earlier upload names blocks of another image.
  device.m_resendList.clear();
  // The start flags stand before the preparation steps in kUpdateTaskOrder, so one left set would
  // load the image again at each call.
  Clear(startTask);
  Set(D_Task_Update_ResetStatistics);
}

// --- Stored settings ---

void UnitUpdate::WriteEeprom(int address, int value) {
  // The result is not used: preparation goes on whether or not the unit took the byte.
  m_context.WriteEeprom(static_cast<std::uint8_t>(address), static_cast<std::uint8_t>(value));
}

void UnitUpdate::ResetStatistics() {
  Clear(D_Task_Update_ResetStatistics);
  Set(D_Task_Update_Restore_Valid_Equalizer);
}

void UnitUpdate::RestoreValidEqualizer() {
  Clear(D_Task_Update_Restore_Valid_Equalizer);
  const Device& device = m_context.links.device;
  // The corrections are meant for a running main program; a unit in its bootloader passes on to
  // the next step unchanged.
  const bool main = device.m_firmwareState == D_FirmwareState_MainProgram;
  if (device.m_device == D_Device_ZIREL && main) {
    const auto& eeprom = device.m_eeprom;
    const int type = device.m_firmwareType;
    if (device.m_deviceType == D_DeviceType_V2 && type == D_FirmwareType_Normal) {
      // Units with Normal firmware 1.7 or 1.8 must hold 1 at 0x0E; nothing is sent when they
      // already do.
      if ((Near(device.m_version, 1.7) || Near(device.m_version, 1.8)) && eeprom[0x0E] != 1) {
        m_context.Unit(DEV_ENTER_CONFIG);
        WriteEeprom(0x0E, 1);
      }
    } else if ((type == D_FirmwareType_Basic || type == D_FirmwareType_Advanced) &&
               device.m_newFirmwareChar == 'B') {
      // Basic and Advanced units, V2 and V3 alike, come here when the decoded image is a Basic one
      // ('B').
      m_context.Unit(DEV_ENTER_CONFIG);
      // Values 3, 4 and 5 fall back to 0; others are kept.
      if (eeprom[0x05] >= 3 && eeprom[0x05] <= 5) WriteEeprom(0x05, 0);
      for (const EepromByte& setting : kBasicFirmwareSettings) {
        // Compared with the copy read at connection, to save needless writes: a 5 at 0x08 is left
        // alone, a 7 there is overwritten with 5.
        if (eeprom[static_cast<std::size_t>(setting.address)] != setting.value) {
          WriteEeprom(setting.address, setting.value);
        }
      }
    }
  }
  Set(D_Task_Update_Restore_Valid_GearRatio);
}

// Covers the way back from version 2.0 or later to an older firmware on a V2 Normal unit. Going
// from 2.1 to 1.8 with a 4 at 0x0C writes 0 there and clears 0x1B and 0x1C if they are not 0 yet.
// With another value at 0x0C none of the three is touched.
void UnitUpdate::RestoreValidGearRatio() {
  Clear(D_Task_Update_Restore_Valid_GearRatio);
  const Device& device = m_context.links.device;
  const double next = device.m_newVersion;
  // Of version 2.0 just the betas 1 to 9 count as older; beta number 0 or 10 does not.
  const bool olderTarget = Near(next, 1.7) || Near(next, 1.8) || Near(next, 1.9) ||
                           (Near(next, 2.0) && device.m_newBetaNumber >= 1 && device.m_newBetaNumber <= 9);
  if (device.m_device == D_Device_ZIREL && device.m_deviceType == D_DeviceType_V2 &&
      device.m_firmwareType == D_FirmwareType_Normal && device.m_firmwareState == D_FirmwareState_MainProgram &&
      device.m_version >= 2.0 - 1e-6 && olderTarget && device.m_eeprom[0x0C] == 4) {
    m_context.Unit(DEV_ENTER_CONFIG);
    WriteEeprom(0x0C, 0);
    if (device.m_eeprom[0x1B] != 0) WriteEeprom(0x1B, 0);
    if (device.m_eeprom[0x1C] != 0) WriteEeprom(0x1C, 0);
  }
  Set(D_Task_Update_Set_Default_ActiveBreak);
}

// The opposite direction: from 2.0 or older to something newer than 2.0, where 0x3D must hold
// 0x65. An update from 1.8 to 2.1 writes it; from 2.0 to 2.0, or from 2.1 to 2.2, it does not.
void UnitUpdate::SetDefaultActiveBrake() {
  Clear(D_Task_Update_Set_Default_ActiveBreak);
  const Device& device = m_context.links.device;
  const int type = device.m_firmwareType;
  const bool knownType =
      type == D_FirmwareType_Basic || type == D_FirmwareType_Normal || type == D_FirmwareType_Advanced;
  // The margin of 1e-6 puts a version of 2.0 with a rounding error on the old side in both
  // comparisons.
  if (device.m_device == D_Device_ZIREL && device.m_deviceType == D_DeviceType_V2 && knownType &&
      device.m_firmwareState == D_FirmwareState_MainProgram && device.m_version <= 2.0 + 1e-6 &&
      device.m_newVersion > 2.0 + 1e-6 && device.m_eeprom[0x3D] != 0x65) {
    m_context.Unit(DEV_ENTER_CONFIG);
    WriteEeprom(0x3D, 0x65);
  }
  // The reset comes last because the settings above are written while the main program is still
  // running.
  Set(D_Task_Update_PreReset);
}

// --- End ---

void UnitUpdate::RestoreInterface() {
  // The counterpart of StartUpload: a control switched off there has to be switched on here, or it
  // stays locked after the update. The device information is queued too, so that the page follows
  // the state after the update.
  WorkerNotifier& notifier = m_context.links.notifier;
  UpdateSelectionQueue& selection = m_context.links.selection;
  const std::vector<UpdateEntry>& list = m_context.links.updateList;
  for (UiTarget tab : kPageTabs) notifier.QueueToggleState(tab, true);
  notifier.QueueButtonState(UiTarget::BtnDeviceCheckUpdates, true);
  selection.SelectProgramUpdate(kPickerNewList, list);
  notifier.QueueButtonState(UiTarget::BtnPadrixCheckUpdates, true);
  selection.SelectAdapterUpdate(kPickerUpdateOver, list);
  notifier.QueueButtonState(UiTarget::BtnPadrixManualUpdate, true);
  notifier.QueueButtonState(UiTarget::BtnVltCheckUpdates, true);
  selection.SelectDeviceUpdate(kPickerOtherUpdate, list);
  notifier.QueueButtonState(UiTarget::BtnDeviceManualUpdate, true);
  notifier.QueueProgressBar(UiTarget::DeviceProgressBar, false);
  notifier.QueueDeviceInfo();
}

void UnitUpdate::Success() {
  Clear(D_Task_Update_Success);
  Device& device = m_context.links.device;
  // Mode 3 is the idle indicator that the connection states also use.
  m_context.SendMode(3);
  RestoreInterface();
  if (device.m_device == D_Device_ZIREL) {
    // A V2 or V3 unit is taken through identification again, because version and settings may have
    // changed; turbo is agreed anew first where both ends can do it.
    if (TurboPossible()) {
      m_context.Next(E_ConnectionProcedure_Device_Enable_Turbo_Mode);
    } else {
      // The turbo step is skipped on this path, so the field is set to match a slow unit.
      device.m_turboMode = 0;
      m_context.Next(E_ConnectionProcedure_Device_Get_Serial);
    }
  } else if (device.m_device == D_Device_KORVALINE) {
    // The Korvaline has no EEPROM states to repeat and goes straight to the connected state.
    m_context.Next(E_ConnectionProcedure_Device_Connected);
  } else {
    m_context.Next(E_ConnectionProcedure_Device_Disconnected);
  }
  m_context.Status("Firmware updated successfully.");
}

// After a failure it is not known what the unit is running, so the procedure starts again from the
// lost-unit state rather than returning to the one before the update.
void UnitUpdate::Failed() {
  Clear(D_Task_Update_Failed);
  RestoreInterface();
  m_context.Next(E_ConnectionProcedure_Device_Disconnected);
  m_context.Status("Firmware update failed.");
}

// Every other update flag is cleared, those of the preparation and of a
// reconnect too, so that no step carries the update on.
void UnitUpdate::Abort() {
  // The failure flag is the only one the loop below spares. The next call therefore finds just
  // this one, and Failed unlocks the interface. The abort flag is in the list too and is cleared
  // with the rest, or it would run again at each call.
  Fail();
  for (int task : kUpdateTaskOrder) {
    if (task != D_Task_Update_Failed) Clear(task);
  }
}

// --- Helpers ---

bool UnitUpdate::TurboPossible() const {
  // The same test as in UnitStates::AfterIdentification; the two should agree on which units get
  // turbo.
  return m_context.links.padrix.SupportsTurbo() && m_context.links.device.SupportsTurbo();
}

// The flags live in the device, so they outlast the single call that sets them.
void UnitUpdate::Set(int task) { m_context.links.device.SetTask(task, true); }

void UnitUpdate::Clear(int task) { m_context.links.device.SetTask(task, false); }

// Marks the failure without ending the update at once. The failure task is last in
// kUpdateTaskOrder, so any other update flag still set runs before it; a failing step must clear
// its own flag.
void UnitUpdate::Fail() { Set(D_Task_Update_Failed); }

}  // namespace voltrane
