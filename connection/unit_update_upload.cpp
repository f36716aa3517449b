// The reset into the bootloader, the upload and the reconnect of the unit
// update (see unit_update.h).
#include "connection/unit_update.h"

#include <cmath>
#include <cstdint>

#include "connection/procedure_context.h"
#include "connection/procedure_state.h"
#include "device/adapter_command.h"
#include "device/d_device.h"
#include "device/d_device_type.h"
#include "device/d_firmware_state.h"
#include "device/d_task.h"
#include "device/device.h"
#include "device/device_command.h"
#include "device/padrix.h"
#include "worker/ui_target.h"
#include "worker/worker_notifier.h"

namespace voltrane {
namespace {

// The estimate keeps 10 s for the table and the restart; the progress
// keeps room for them too, so the bar never reads 100 during the upload.
constexpr int kEstimateMarginMs = 10000;
// With 216 blocks the last one gives 100 * 216 / 224 = 96.4, shown as 96; with 100 blocks the bar
// ends at 92.
constexpr int kProgressExtraBlocks = 8;

}  // namespace

// --- Reset into the bootloader ---

void UnitUpdate::PreReset() {
  // Each step clears its own flag first and sets its successor's at the end. The power stays off
  // for the pause below, until Reset switches it on in a later call.
  Clear(D_Task_Update_PreReset);
  Padrix& padrix = m_context.links.padrix;
  // Mode 4 (busy) at power-on keeps the device in its bootloader.
  if (!m_context.SendMode(4)) {
    Fail();
    return;
  }
  padrix.m_powerOn = 0;
  if (!m_context.Adapter(ADP_SET_POWER)) {
    Fail();
    return;
  }
  m_context.Pause(m_context.links.device.m_device == D_Device_KORVALINE ? 100 : 200);
  Set(D_Task_Update_Reset);
}

// Ends the power cut begun by PreReset. The adapter goes back to slow speed first, because
// AfterReset asks the restarted unit for its version before turbo is agreed with it.
void UnitUpdate::Reset() {
  Clear(D_Task_Update_Reset);
  Padrix& padrix = m_context.links.padrix;
  const Device& device = m_context.links.device;
  if (padrix.SupportsTurbo()) {
    padrix.m_turbo = 0;
    if (!m_context.Adapter(ADP_SET_TURBO)) {
      Fail();
      return;
    }
  }
  padrix.m_powerOn = 1;
  if (!m_context.Adapter(ADP_SET_POWER)) {
    Fail();
    return;
  }
  if (device.m_device == D_Device_ZIREL) {
    if (device.m_deviceType == D_DeviceType_V2) m_context.Pause(200);
    if (device.m_deviceType == D_DeviceType_V3) m_context.Pause(100);
  } else {
    m_context.Pause(device.m_device == D_Device_KORVALINE ? 100 : 200);
  }
  Set(D_Task_Update_AfterReset);
}

void UnitUpdate::AfterReset() {
  Clear(D_Task_Update_AfterReset);
  // resetTries 0 and 1 each allow a version probe; at 2 the update fails. No answer and an answer
  // from outside the bootloader are treated alike: both start over at PreReset.
  if (m_context.resetTries > 1) {
    Fail();
    return;
  }
  ++m_context.resetTries;
  Device& device = m_context.links.device;
  Padrix& padrix = m_context.links.padrix;
  if (!m_context.Unit(DEV_GET_VERSION) || device.m_firmwareState != D_FirmwareState_Bootloader) {
    Set(D_Task_Update_PreReset);
    return;
  }
  if (!TurboPossible()) {
    device.m_turboMode = 0;
    Set(D_Task_Update_GetSerialNumber);
    return;
  }
  // The unit switches first, while both sides are still slow, and the adapter follows. m_turboMode
  // is read again after the command, so a call that succeeds but leaves another mode fails too.
  device.m_turboMode = 1;
  if (!m_context.Unit(DEV_SET_TURBO) || device.m_turboMode != 1) {
    Fail();
    return;
  }
  padrix.m_turbo = 1;
  if (!m_context.Adapter(ADP_SET_TURBO)) {
    Fail();
    return;
  }
  if (padrix.m_turbo != 1) {
    // The adapter stays slow: the unit must too.
    device.m_turboMode = 0;
    if (!m_context.Unit(DEV_SET_TURBO)) {
      Fail();
      return;
    }
  }
  Set(D_Task_Update_GetSerialNumber);
}

void UnitUpdate::GetSerialNumber() {
  Clear(D_Task_Update_GetSerialNumber);
  Device& device = m_context.links.device;
  if (!m_context.Unit(DEV_GET_SERIAL)) {
    Fail();
    return;
  }
  // Kept so that ReconnectDevice3 can tell after a lost connection whether the same unit is back.
  device.m_updateSerialNumber = device.m_serialNumber;
  Set(D_Task_Update_GetPCBData);
}

void UnitUpdate::GetPcbData() {
  Clear(D_Task_Update_GetPCBData);
  if (!m_context.Unit(DEV_GET_PCB_DATA)) {
    Fail();
    return;
  }
  Set(D_Task_Update_ClearProgramFlag);
}

void UnitUpdate::ClearProgramFlag() {
  Clear(D_Task_Update_ClearProgramFlag);
  if (!m_context.Unit(DEV_CLEAR_PROGRAM_FLAG)) {
    Fail();
    return;
  }
  const int kind = m_context.links.device.m_device;
  if (kind == D_Device_ZIREL) {
    Set(D_Task_Update_WriteBlocks);
  } else if (kind == D_Device_KORVALINE) {
    Set(D_Task_Update_EnableLeds);
  } else {
    Fail();
  }
}

void UnitUpdate::EnableLeds() {
  Clear(D_Task_Update_EnableLeds);
  if (!m_context.Unit(DEV_SET_BLOCK_COUNT)) {
    Fail();
    return;
  }
  Set(D_Task_Update_WriteBlocks);
}

void UnitUpdate::ReenableLeds() {
  Clear(D_Task_Update_ReenableLeds);
  // The result is not checked, unlike in EnableLeds: a unit that stays silent shows up as another
  // failed block in WriteBlocks, where blockRetries bounds the loop.
  m_context.Unit(DEV_SET_BLOCK_COUNT);
  Set(D_Task_Update_WriteBlocks);
}

// --- Upload ---

void UnitUpdate::WriteBlocks() {
  Clear(D_Task_Update_WriteBlocks);
  Device& device = m_context.links.device;
  // firstBlock stays true until a block succeeds, so a failed first attempt restarts the
  // measurement and the time spent reconnecting does not enter the estimate.
  if (m_context.firstBlock) m_context.blockTimerMs = m_context.NowMs();
  if (!m_context.Unit(DEV_WRITE_BLOCK)) {
    if (device.m_device == D_Device_ZIREL) {
      Reconnect(D_Task_Update_WriteBlocks);
    } else if (device.m_device == D_Device_KORVALINE) {
      // The Korvaline takes the block again after its block count.
      if (++m_context.blockRetries >= kMaxKorvalineBlockFailures) {
        Fail();
      } else {
        Set(D_Task_Update_ReenableLeds);
      }
    } else {
      Fail();
    }
    return;
  }
  m_context.blockRetries = 0;
  m_reconnectCycles = 0;
  // Only a written block moves the index on, so after a reconnect or a Korvaline retry the same
  // block is sent again.
  ++device.m_blockIndex;
  const int count = device.m_blockCount;
  const double share = 100.0 * device.m_blockIndex / (count + kProgressExtraBlocks);
  m_context.links.notifier.QueueProgressPercent(UiTarget::DeviceProgressBar,
                                                static_cast<std::int32_t>(std::trunc(share)));
  Set(device.m_blockIndex == count ? D_Task_Update_RecalculateLRCTable : D_Task_Update_WriteBlocks);

  if (m_context.firstBlock) {
    m_context.blockTimerMs = m_context.NowMs() - m_context.blockTimerMs;
    // The first block's time stands for all: 150 ms and 100 blocks give 15000 + 10000 = 25000 ms,
    // shown as 25 s. Each later block takes off the same 150 ms, so the last one leaves 10150 ms,
    // shown as 10 s.
    m_context.remainingMs = m_context.blockTimerMs * count + kEstimateMarginMs;
    m_context.firstBlock = false;
  } else {
    m_context.remainingMs -= m_context.blockTimerMs;
  }
  m_context.Status("Uploading... (Estimated time: ~" + std::to_string(m_context.remainingMs / 1000) + "s)");
}

void UnitUpdate::ReuploadBlocks() {
  Clear(D_Task_Update_ReuploadBlocks);
  Device& device = m_context.links.device;
  // The block leaves the list only after a successful write, so a reconnect comes back to it. A
  // negative index ends the round: the table is recalculated and GetLrcTable compares it again.
  const int index = device.FirstResendBlock();
  if (index < 0) {
    Set(D_Task_Update_RecalculateLRCTable);
    return;
  }
  device.m_blockIndex = static_cast<std::uint8_t>(index);
  if (!m_context.Unit(DEV_WRITE_BLOCK)) {
    Reconnect(D_Task_Update_ReuploadBlocks);
    return;
  }
  m_reconnectCycles = 0;
  device.PopResendBlock();
  Set(D_Task_Update_ReuploadBlocks);
}

void UnitUpdate::RecalculateLrcTable() {
  Clear(D_Task_Update_RecalculateLRCTable);
  m_context.Status("Finalizing... (Estimated time: Less than 10s)");
  if (!m_context.Unit(DEV_RECALCULATE_LRC_TABLE)) {
    Reconnect(D_Task_Update_RecalculateLRCTable);
    return;
  }
  m_reconnectCycles = 0;
  Set(D_Task_Update_GetLRCTable);
}

void UnitUpdate::GetLrcTable() {
  Clear(D_Task_Update_GetLRCTable);
  Device& device = m_context.links.device;
  if (!m_context.Unit(DEV_GET_LRC_TABLE)) {
    Reconnect(D_Task_Update_GetLRCTable);
    return;
  }
  m_reconnectCycles = 0;
  // With a limit of 3, the first three differing tables each start a re-upload and the fourth
  // fails. Successful steps clear m_reconnectCycles but not this count, so a working line cannot
  // prolong the comparison.
  if (device.BuildResendList() > 0) {
    // A table that keeps differing is a fault of the device, not of the line.
    if (m_reuploadRounds >= kMaxReuploadRounds) {
      Fail();
      return;
    }
    ++m_reuploadRounds;
    m_context.Status("Finalizing... (be patient...)");
    Set(D_Task_Update_ReuploadBlocks);
    return;
  }
  m_context.Pause(10);
  Set(D_Task_Update_RunNewProgram);
}

void UnitUpdate::RunNewProgram() {
  Clear(D_Task_Update_RunNewProgram);
  Padrix& padrix = m_context.links.padrix;
  const Device& device = m_context.links.device;
  // The result is not checked: CheckRestart decides by asking for the version and comes back here
  // if the new program does not answer. The adapter returns to slow speed before that question.
  m_context.Unit(DEV_RUN_NEW_PROGRAM);
  const bool turbo = padrix.SupportsTurbo();
  if (turbo) {
    padrix.m_turbo = 0;
    if (!m_context.Adapter(ADP_SET_TURBO)) {
      Fail();
      return;
    }
  }
  const bool unit = device.m_device == D_Device_ZIREL &&
                    (device.m_deviceType == D_DeviceType_V2 || device.m_deviceType == D_DeviceType_V3);
  if (unit || device.m_device == D_Device_KORVALINE) m_context.Pause(turbo ? 140 : 160);
  Set(D_Task_Update_CheckRestart);
}

void UnitUpdate::CheckRestart() {
  Clear(D_Task_Update_CheckRestart);
  // restartChecks 0 to 3 each allow a probe; the fifth entry fails. Silence and an answer from the
  // bootloader both lead to another start command.
  if (m_context.restartChecks > 3) {
    Fail();
    return;
  }
  ++m_context.restartChecks;
  if (!m_context.Unit(DEV_GET_VERSION) ||
      m_context.links.device.m_firmwareState == D_FirmwareState_Bootloader) {
    Set(D_Task_Update_RunNewProgram);
    return;
  }
  Set(D_Task_Update_Success);
}

// --- Reconnect ---

void UnitUpdate::Reconnect(int resumeTask) {
  // The caller passes its own task, which ReconnectDevice3 sets again once the unit is back. A
  // step that uses this must therefore be repeatable from its beginning.
  m_context.links.device.m_resumeTask = resumeTask;
  Set(D_Task_Update_ReconnectDevice);
}

void UnitUpdate::ReconnectDevice() {
  Clear(D_Task_Update_ReconnectDevice);
  // A device that answers every reconnect but never lets the interrupted
  // step through would otherwise keep the update going for ever.
  if (++m_reconnectCycles > kMaxReconnectCycles) {
    Fail();
    return;
  }
  // Each cycle gets a full set of version probes. The adapter must really be slow before the first
  // one, so a mode other than 0 after the call fails the update.
  m_context.reconnectTries = 0;
  if (TurboPossible()) {
    Padrix& padrix = m_context.links.padrix;
    padrix.m_turbo = 0;
    if (!m_context.Adapter(ADP_SET_TURBO) || padrix.m_turbo != 0) {
      Fail();
      return;
    }
  }
  Set(D_Task_Update_ReconnectDevice_2);
}

void UnitUpdate::ReconnectDevice2() {
  Clear(D_Task_Update_ReconnectDevice_2);
  Device& device = m_context.links.device;
  Padrix& padrix = m_context.links.padrix;
  // One probe is made per call, so an abort can take effect in between. A device that supports
  // turbo gets 10 probes, another one 6.
  const int limit = device.SupportsTurbo() ? 10 : 6;
  if (m_context.reconnectTries >= limit) {
    Fail();
    return;
  }
  ++m_context.reconnectTries;
  if (!m_context.Unit(DEV_GET_VERSION)) {
    Set(D_Task_Update_ReconnectDevice_2);
    return;
  }
  if (!TurboPossible()) {
    Set(D_Task_Update_ReconnectDevice_3);
    return;
  }
  device.m_turboMode = 1;
  // The unit has just answered, so a failure here leads to a power cycle instead of another probe.
  // That path returns to ReconnectDevice and uses up one more cycle.
  if (!m_context.Unit(DEV_SET_TURBO)) {
    Set(D_Task_Update_ReconnectDevice_PreReset);
    return;
  }
  if (device.m_turboMode != 1) {
    Fail();
    return;
  }
  padrix.m_turbo = 1;
  // AfterReset carries on slowly when the adapter refuses turbo; a reconnect fails instead.
  if (!m_context.Adapter(ADP_SET_TURBO) || padrix.m_turbo != 1) {
    Fail();
    return;
  }
  Set(D_Task_Update_ReconnectDevice_3);
}

void UnitUpdate::ReconnectPreReset() {
  Clear(D_Task_Update_ReconnectDevice_PreReset);
  m_context.links.padrix.m_powerOn = 0;
  if (!m_context.Adapter(ADP_SET_POWER)) {
    Fail();
    return;
  }
  m_context.Pause(80);
  Set(D_Task_Update_ReconnectDevice_Reset);
}

void UnitUpdate::ReconnectReset() {
  Clear(D_Task_Update_ReconnectDevice_Reset);
  m_context.links.padrix.m_powerOn = 1;
  if (!m_context.Adapter(ADP_SET_POWER)) {
    Fail();
    return;
  }
  m_context.Pause(120);
  Set(D_Task_Update_ReconnectDevice);
}

void UnitUpdate::ReconnectDevice3() {
  Clear(D_Task_Update_ReconnectDevice_3);
  Device& device = m_context.links.device;
  m_context.reconnectTries = 0;
  // Silence here starts a new cycle. A different serial number fails at once, because resuming
  // would write the rest of this update into another unit.
  if (!m_context.Unit(DEV_GET_SERIAL)) {
    Set(D_Task_Update_ReconnectDevice);
    return;
  }
  if (device.m_serialNumber != device.m_updateSerialNumber) {
    Fail();
    return;
  }
  // m_reconnectCycles is not cleared here: only the resumed step getting through proves that the
  // reconnect helped.
  Set(device.m_resumeTask);
}

}  // namespace voltrane
