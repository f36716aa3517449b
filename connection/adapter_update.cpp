/*
 * Writes new firmware into the adapter as a chain of short steps driven by task flags in the
 * adapter model. RunState runs the step of the first set flag in kOrder; that step clears its flag
 * and sets the one that must follow, which is seen at the next call. Counters and timing live in
 * the shared context, so they outlast a single call and have to be reset when an update starts.
 * Success, Failed and a refused start leave the state by naming another one.
 */
#include "connection/adapter_update.h"

#include <cstdint>
#include <vector>

#include "connection/procedure_context.h"
#include "online/update_locations.h"
#include "core/update_entry.h"
#include "device/adapter_command.h"
#include "device/padrix.h"
#include "device/u_task.h"
#include "platform/trace.h"
#include "worker/ui_target.h"
#include "worker/worker_notifier.h"

namespace voltrane {
namespace {

constexpr std::int64_t kResetPauseMs = 100;
constexpr std::int64_t kRunPauseMs = 300;
constexpr std::int64_t kFailedPauseMs = 200;
// Added to the first estimate for the table and the restart.
constexpr std::int64_t kFinalizingMs = 5000;
// Limits of the counters (a count above the limit fails the update).
constexpr int kResetLimit = 1;
// The count is tested before it is raised. Starting from 0, failures one to four find 0, 1, 2 and
// 3 and try again, and the fifth finds 4 and fails the update; starting from 1, the fourth failure
// ends it.
constexpr int kBlockRetryLimit = 3;
constexpr int kRestartCheckLimit = 3;

}  // namespace

struct AdapterUpdate::Step {
  int task;
  void (AdapterUpdate::*run)();
};

// The order in which the flags are tested; the first set flag runs.
const AdapterUpdate::Step AdapterUpdate::kOrder[] = {
    {U_Task_Update_Abort, &AdapterUpdate::Abort},
    {U_Task_Update_DownloadStart, &AdapterUpdate::DownloadStart},
    {U_Task_Update_ManualStart, &AdapterUpdate::ManualStart},
    {U_Task_Update_Reset, &AdapterUpdate::Reset},
    {U_Task_Update_AfterReset, &AdapterUpdate::AfterReset},
    {U_Task_Update_ClearProgramFlag, &AdapterUpdate::ClearProgramFlag},
    {U_Task_Update_WriteBlocks, &AdapterUpdate::WriteBlocks},
    {U_Task_Update_ReuploadBlocks, &AdapterUpdate::ReuploadBlocks},
    {U_Task_Update_RecalculateLRCTable, &AdapterUpdate::RecalculateTable},
    {U_Task_Update_GetLRCTable, &AdapterUpdate::GetTable},
    {U_Task_Update_RunNewProgram, &AdapterUpdate::RunNewProgram},
    {U_Task_Update_CheckRestart, &AdapterUpdate::CheckRestart},
    {U_Task_Update_Success, &AdapterUpdate::Success},
    {U_Task_Update_Failed, &AdapterUpdate::Failed},
};

void AdapterUpdate::RunState() {
  // The state names itself first; a step that ends the update overrides this with its own Next.
  m_context.Next(E_ConnectionProcedure_Padrix_Update);
  const Padrix& padrix = m_context.links.padrix;
  for (const Step& step : kOrder) {
    if (!padrix.m_tasks[static_cast<std::size_t>(step.task)]) continue;
    ProcedureContext::TraceAdapterTask(E_ConnectionProcedure_Padrix_Update, step.task);
    (this->*step.run)();
    return;
  }
  // No flag is set, so no step is left to run. The procedure starts over from the lost adapter
  // instead of staying here without work.
  TraceLine() << "\n" << ConnectionProcedureStateName(E_ConnectionProcedure_Padrix_Update) << ": End";
  m_context.Next(E_ConnectionProcedure_Padrix_Disconnected);
}

// Leaves Failed as the one flag of the chain still set. Failed is last in kOrder, so it could not
// run while another flag stood before it; at the next call it unlocks the interface and resets the
// adapter.
void AdapterUpdate::Abort() {
  Set(U_Task_Update_Failed);
  for (int task : {U_Task_Update_ManualStart, U_Task_Update_Reset, U_Task_Update_AfterReset,
                   U_Task_Update_ClearProgramFlag, U_Task_Update_RecalculateLRCTable, U_Task_Update_WriteBlocks,
                   U_Task_Update_ReuploadBlocks, U_Task_Update_GetLRCTable, U_Task_Update_RunNewProgram,
                   U_Task_Update_CheckRestart, U_Task_Update_Success, U_Task_Update_DownloadStart,
                   U_Task_Update_Abort}) {
    Clear(task);
  }
}

void AdapterUpdate::DownloadStart() {
  Padrix& padrix = m_context.links.padrix;
  ResetCounters();
  const UpdateEntry entry = padrix.m_updateEntry;
  // An entry fits when its kind is PADRIX and its target is either IGNORE or exactly the board
  // text read from this adapter.
  const bool forAdapter =
      entry.m_kind == "PADRIX" && (entry.m_target == "IGNORE" || entry.m_target == padrix.m_pcbDataText);
  // The file name comes from the server's list: checked and escaped before
  // it becomes part of an address ("" when it is refused).
  const std::string url = FirmwareUrl(m_context.links.updateBaseUrl, "bin_PADRIX/", entry.m_fileName);
  std::vector<std::uint8_t> bytes;
  // The conditions are tested from left to right, so nothing is fetched for a foreign entry, a
  // refused file name or an absent download function. These cases and a failed download share one
  // message.
  const bool downloaded =
      forAdapter && !url.empty() && m_context.links.download && m_context.links.download(url, bytes);
  if (!downloaded) {
    RefuseStart(U_Task_Update_DownloadStart, "Failed to load firmware data.");
    return;
  }
  // Put where the manual start also leaves its file, so that both starts go through the same
  // decoder.
  padrix.m_rawFirmwareFile = std::move(bytes);
  std::string error;
  if (!padrix.DecodeAdapterFirmwareFile(error)) {
    RefuseStart(U_Task_Update_DownloadStart, "Failed to load firmware data [" + error + "]");
    return;
  }
  m_context.Status("Uploading... (Calculating remaining time...)");
  StartUpload(U_Task_Update_DownloadStart);
}

void AdapterUpdate::ManualStart() {
  Padrix& padrix = m_context.links.padrix;
  ResetCounters();
  if (padrix.m_firmwareFilePath.empty()) {
    RefuseStart(U_Task_Update_ManualStart, "Firmware file not selected.");
    return;
  }
  // The loader appends; what an earlier refused file left must not lead.
  padrix.m_rawFirmwareFile.clear();
  if (!padrix.LoadFirmwareFile(padrix.m_firmwareFilePath)) {
    RefuseStart(U_Task_Update_ManualStart, "Invalid file.");
    return;
  }
  std::string error;
  if (!padrix.DecodeAdapterFirmwareFile(error)) {
    RefuseStart(U_Task_Update_ManualStart, "Failed to load data [" + error + "]");
    return;
  }
  m_context.Status("Uploading... (Calculating estimated time...)");
  StartUpload(U_Task_Update_ManualStart);
}

// Also runs when the update began from the bootloader; AfterReset then finds the bootloader
// answering and goes on.
void AdapterUpdate::Reset() {
  Clear(U_Task_Update_Reset);
  // The main program restarts without a reply; AfterReset checks the outcome.
  m_context.Adapter(ADP_RESET);
  m_context.Pause(kResetPauseMs);
  Set(U_Task_Update_AfterReset);
}

void AdapterUpdate::AfterReset() {
  Clear(U_Task_Update_AfterReset);
  // The count goes 0, 1, 2: two version checks are made, and the third entry fails the update
  // without asking.
  if (m_context.resetTries > kResetLimit) {
    Set(U_Task_Update_Failed);
    return;
  }
  ++m_context.resetTries;
  const bool answered = m_context.Adapter(ADP_GET_VERSION);
  // Firmware state 1 means that the main program still answers. The blocks are written through the
  // bootloader, so silence and the main program both lead to another reset.
  if (!answered || m_context.links.padrix.m_firmwareState == 1) {
    Set(U_Task_Update_Reset);
    return;
  }
  Set(U_Task_Update_ClearProgramFlag);
}

void AdapterUpdate::ClearProgramFlag() {
  Clear(U_Task_Update_ClearProgramFlag);
  // There is no second try here: a failed command ends the update at once.
  Set(m_context.Adapter(ADP_CLEAR_PROGRAM_FLAG) ? U_Task_Update_WriteBlocks : U_Task_Update_Failed);
}

void AdapterUpdate::WriteBlocks() {
  Padrix& padrix = m_context.links.padrix;
  Clear(U_Task_Update_WriteBlocks);
  // Holds the start time until the write succeeds, then the duration. A failed first write leaves
  // firstBlock set, so the retry starts the clock afresh and the lost attempt does not lengthen
  // the estimate.
  if (m_context.firstBlock) m_context.blockTimerMs = m_context.NowMs();
  if (!m_context.Adapter(ADP_WRITE_BLOCK)) {
    RetryBlock(U_Task_Update_WriteBlocks);
    return;
  }
  // Set to 1, not 0: the following block fails the update at its fourth failure in a row.
  m_context.blockRetries = 1;
  ++padrix.m_adapterBlockIndex;
  // The 2 extra parts keep the bar short of full while the table and the restart are pending. With
  // 98 blocks the last one gives 100 * 98 / 100, which is 98 percent.
  const double share = 100.0 * padrix.m_adapterBlockIndex / (padrix.m_blockCount + 2);
  m_context.links.notifier.QueueProgressPercent(UiTarget::PadrixProgressBar, static_cast<std::int32_t>(share));
  // The index has already moved on, so it equals the number of blocks written; at the block count
  // the table follows.
  Set(padrix.m_adapterBlockIndex == padrix.m_blockCount ? U_Task_Update_RecalculateLRCTable
                                                        : U_Task_Update_WriteBlocks);
  if (m_context.firstBlock) {
    m_context.blockTimerMs = m_context.NowMs() - m_context.blockTimerMs;
    // With 50 ms for the first block and 200 blocks this gives 15000 ms, shown as ~15s. Each later
    // block takes off 50 ms, which leaves 5050 ms after the last one.
    m_context.remainingMs = m_context.blockTimerMs * padrix.m_blockCount + kFinalizingMs;
    m_context.firstBlock = false;
  } else {
    m_context.remainingMs -= m_context.blockTimerMs;
  }
  m_context.Status("Uploading... (Estimated time: ~" + std::to_string(m_context.remainingMs / 1000) + "s)");
}

void AdapterUpdate::ReuploadBlocks() {
  Padrix& padrix = m_context.links.padrix;
  Clear(U_Task_Update_ReuploadBlocks);
  // A negative result means that the list is used up. The table is then recalculated and read
  // again, to check the rewritten blocks.
  const int block = padrix.FirstResendBlock();
  if (block < 0) {
    Set(U_Task_Update_RecalculateLRCTable);
    return;
  }
  padrix.m_adapterBlockIndex = static_cast<std::uint8_t>(block);
  if (!m_context.Adapter(ADP_WRITE_BLOCK)) {
    RetryBlock(U_Task_Update_ReuploadBlocks);
    return;
  }
  m_context.blockRetries = 0;
  // Removed only after the write succeeded, so a retry finds the same block at the head of the
  // list.
  padrix.PopResendBlock();
  Set(U_Task_Update_ReuploadBlocks);
}

// The caller has already cleared `task`; setting it again repeats the same step at the next call.
void AdapterUpdate::RetryBlock(int task) {
  Set(m_context.blockRetries > kBlockRetryLimit ? U_Task_Update_Failed : task);
  ++m_context.blockRetries;
}

void AdapterUpdate::RecalculateTable() {
  Clear(U_Task_Update_RecalculateLRCTable);
  m_context.Status("Finalizing... (Estimated time: Less than 5s)");
  Set(m_context.Adapter(ADP_RECALCULATE_LRC_TABLE) ? U_Task_Update_GetLRCTable : U_Task_Update_Failed);
}

void AdapterUpdate::GetTable() {
  Clear(U_Task_Update_GetLRCTable);
  if (!m_context.Adapter(ADP_GET_LRC_TABLE)) {
    Set(U_Task_Update_Failed);
    return;
  }
  if (m_context.links.padrix.BuildResendList() > 0) {
    // One more round only: a second mismatch means the blocks do not stick.
    if (m_context.reuploadDone) {
      Set(U_Task_Update_Failed);
      return;
    }
    // Remembered before the round starts: the chain comes back to this step after the rewrite, and
    // a mismatch found then ends the update.
    m_context.reuploadDone = true;
    m_context.Status("Finalizing... (be patient...)");
    Set(U_Task_Update_ReuploadBlocks);
    return;
  }
  m_context.Pause(kRunPauseMs);
  Set(U_Task_Update_RunNewProgram);
}

void AdapterUpdate::RunNewProgram() {
  Clear(U_Task_Update_RunNewProgram);
  // The bootloader starts the program at once; CheckRestart asks it.
  m_context.Adapter(ADP_RUN_NEW_PROGRAM);
  m_context.Pause(kRunPauseMs);
  Set(U_Task_Update_CheckRestart);
}

void AdapterUpdate::CheckRestart() {
  Clear(U_Task_Update_CheckRestart);
  if (m_context.restartChecks > kRestartCheckLimit) {
    Set(U_Task_Update_Failed);
    return;
  }
  ++m_context.restartChecks;
  const bool answered = m_context.Adapter(ADP_GET_VERSION);
  // A wrong or absent answer goes back to RunNewProgram, so the start command is sent again before
  // the next check.
  Set(answered && m_context.links.padrix.m_firmwareState == 1 ? U_Task_Update_Success : U_Task_Update_RunNewProgram);
}

void AdapterUpdate::Success() {
  Padrix& padrix = m_context.links.padrix;
  Clear(U_Task_Update_Success);
  m_column.UnlockAfterUpdate();
  m_column.ShowVersion(true);
  // The new program answered; an update begun from the bootloader must not
  // leave the adapter marked as bootloader-only.
  padrix.m_connectionState = 0;
  // Queued after the connection state is set, the same order that ShowFound keeps.
  m_context.links.notifier.QueueAdapterEdition();
  m_context.Next(E_ConnectionProcedure_Device_Pre_Reset);
  m_context.Status("Firmware updated successfully.");
}

// Reached from an abort as well as from a failed step. The bootloader text is shown until state 6
// finds out what answers.
void AdapterUpdate::Failed() {
  Clear(U_Task_Update_Failed);
  m_column.UnlockAfterUpdate();
  m_column.ShowVersion(false);
  // State 6 polls the adapter and follows whichever program answers, so
  // the reset's result does not matter.
  m_context.Adapter(ADP_RESET);
  m_context.Pause(kFailedPauseMs);
  m_context.Next(E_ConnectionProcedure_Padrix_Without_Software);
  m_context.Status("Firmware update failed.");
}

// Both start steps call this first, as the context still holds the counts of an earlier update.
// The two time values need no reset: the first block written sets them.
void AdapterUpdate::ResetCounters() {
  m_context.bootloaderRounds = 0;
  m_context.reuploadDone = false;
  m_context.restartChecks = 0;
  m_context.resetTries = 0;
  m_context.blockRetries = 0;
  m_context.firstBlock = true;
}

// Used before StartUpload, so the interface is not locked yet and there is nothing to undo but the
// start flag.
void AdapterUpdate::RefuseStart(int task, const std::string& reason) {
  Clear(task);
  m_context.Status(reason);
  m_context.Next(m_context.stateBeforeUpdate);
}

void AdapterUpdate::StartUpload(int task) {
  Padrix& padrix = m_context.links.padrix;
  m_column.LockForUpdate();
  padrix.m_adapterBlockIndex = 0;
  // Indices left by an update that failed while re-uploading belong to
  // other blocks.
  padrix.m_resendList.clear();
  Clear(task);
  Set(U_Task_Update_Reset);
}

void AdapterUpdate::Set(int task) { m_context.links.padrix.SetTask(task, true); }

void AdapterUpdate::Clear(int task) { m_context.links.padrix.SetTask(task, false); }

}  // namespace voltrane
