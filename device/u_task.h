// The 14 adapter tasks. A task's value is the index of its flag in the
// adapter model (Padrix::m_tasks); the connection procedure runs them.
#pragma once

namespace voltrane {

enum U_Task : int {
  U_Task_Update_ManualStart = 0,
  U_Task_Update_DownloadStart = 1,
  U_Task_Update_Abort = 2,
  U_Task_Update_Reset = 3,
  U_Task_Update_Failed = 4,
  U_Task_Update_AfterReset = 5,
  U_Task_Update_ClearProgramFlag = 6,
  U_Task_Update_RecalculateLRCTable = 7,
  U_Task_Update_WriteBlocks = 8,
  U_Task_Update_ReuploadBlocks = 9,
  U_Task_Update_GetLRCTable = 10,
  U_Task_Update_RunNewProgram = 11,
  U_Task_Update_CheckRestart = 12,
  U_Task_Update_Success = 13,
};

inline constexpr int kAdapterTaskCount = 14;

}  // namespace voltrane
