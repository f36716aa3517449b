// The connection procedure's state 7: the adapter's firmware update, one
// task step per call. The adapter task flags (U_Task) chain the steps: each
// step clears its own flag and sets the next one; the flags are tested in
// a fixed order, the abort first, so that an abort takes effect at the
// next call whatever step is pending.
//
// The chain: start (a downloaded or a chosen file) -> reset into the
// bootloader (checked twice at most) -> clear the program flag -> write
// every block (a block is retried; a run of failures fails the update) ->
// recalculate and read the check-byte table (mismatching blocks are
// written again, once) -> run the new program (checked four times at most)
// -> success (state 11) or failure (state 6 after 200 ms). A start that is
// refused returns to the state recorded before the update.
//
// Worker thread only.
#pragma once

#include <string>

#include "connection/adapter_column.h"

namespace voltrane {

struct ProcedureContext;

class AdapterUpdate {
 public:
  explicit AdapterUpdate(ProcedureContext& context) : m_context(context), m_column(context) {}

  // One step of state 7.
  void RunState();

 private:
  void Abort();
  void DownloadStart();
  void ManualStart();
  void Reset();
  void AfterReset();
  void ClearProgramFlag();
  void WriteBlocks();
  void ReuploadBlocks();
  void RecalculateTable();
  void GetTable();
  void RunNewProgram();
  void CheckRestart();
  void Success();
  void Failed();

  void ResetCounters();
  // The start task `task` could not begin: the reason on the status line,
  // back to the state before the update.
  void RefuseStart(int task, const std::string& reason);
  // The file decoded: the interface locked and the chain begun.
  void StartUpload(int task);
  // One failed block write: another try, or the update fails once the run
  // of failures is long enough.
  void RetryBlock(int task);
  void Set(int task);
  void Clear(int task);

  ProcedureContext& m_context;
  AdapterColumn m_column;

  struct Step;
  static const Step kOrder[];
};

}  // namespace voltrane
