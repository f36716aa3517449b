/*
 * Turns task numbers into trace names through two string tables, one for the unit's tasks and one
 * for the adapter's. Each lookup function checks the number against its table's size before
 * indexing, so a number out of range yields an empty string instead of a read past the table. The
 * tables hold string literals, so the returned pointers stay valid for the whole run and must not
 * be freed.
 */
#include "connection/task_names.h"

#include "device/d_task.h"
#include "device/u_task.h"

namespace voltrane {
namespace {

// The position is the task number, so a new task's name must go in at exactly its number:
// D_Task_Unused35 keeps place 35 filled, and without it D_Task_CalibSafe and the names after it
// would move down by one. Too many entries do not compile, but too few do, leaving null pointers
// at the end that the lookup would hand out.
constexpr const char* kUnitTasks[kUnitTaskCount] = {
    "D_Task_ReadConfig",
    "D_Task_SaveConfigAll",
    "D_Task_SaveConfigSensors",
    "D_Task_RestoreFactorySettings",
    "D_Task_LoadDefaultSettings",
    "D_Task_RegionalLockSwitch",
    "D_Task_V2_LoadOptimalSettings",
    "D_Task_V3_LoadOptimalSettings",
    "D_Task_ClearDTC",
    "D_Task_Update_ManualStart",
    "D_Task_Update_ResetStatistics",
    "D_Task_Update_Restore_Valid_Equalizer",
    "D_Task_Update_Restore_Valid_GearRatio",
    "D_Task_Update_Set_Default_ActiveBreak",
    "D_Task_Update_PreReset",
    "D_Task_Update_Reset",
    "D_Task_Update_Failed",
    "D_Task_Update_AfterReset",
    "D_Task_Update_ClearProgramFlag",
    "D_Task_Update_RecalculateLRCTable",
    "D_Task_Update_GetSerialNumber",
    "D_Task_Update_EnableLeds",
    "D_Task_Update_ReenableLeds",
    "D_Task_Update_GetPCBData",
    "D_Task_Update_WriteBlocks",
    "D_Task_Update_ReconnectDevice_PreReset",
    "D_Task_Update_ReconnectDevice_Reset",
    "D_Task_Update_ReconnectDevice",
    "D_Task_Update_ReconnectDevice_2",
    "D_Task_Update_ReconnectDevice_3",
    "D_Task_Update_ReuploadBlocks",
    "D_Task_Update_GetLRCTable",
    "D_Task_Update_RunNewProgram",
    "D_Task_Update_CheckRestart",
    "D_Task_Update_Success",
    "D_Task_Unused35",
    "D_Task_CalibSafe",
    "D_Task_CalibAuto",
    "D_Task_CalibSave",
    "D_Task_V3_TrigCalibStep1",
    "D_Task_V3_TrigCalibStep2",
    "D_Task_V3_TrigCalibStepSave",
    "D_Task_V3_SelCalibStep1",
    "D_Task_V3_SelCalibStep2",
    "D_Task_V3_SelCalibStep3",
    "D_Task_V3_SelCalibStep4",
    "D_Task_V3_SelCalibStepSave",
    "D_Task_Update_DownloadStart",
    "D_Task_Update_Abort",
    "D_Task_StatsResetROF",
    "D_Task_StatsResetSD",
    "D_Task_StatsResetTemp",
    "D_Task_StatsResetCurr",
    "D_Task_StatsResetVolt",
    "D_Task_StatsResetBB1",
    "D_Task_StatsResetBB2",
    "D_Task_StatsResetTotal",
    "D_Task_StatsResetAll",
};

constexpr const char* kAdapterTasks[kAdapterTaskCount] = {
    "U_Task_Update_ManualStart",
    "U_Task_Update_DownloadStart",
    "U_Task_Update_Abort",
    "U_Task_Update_Reset",
    "U_Task_Update_Failed",
    "U_Task_Update_AfterReset",
    "U_Task_Update_ClearProgramFlag",
    "U_Task_Update_RecalculateLRCTable",
    "U_Task_Update_WriteBlocks",
    "U_Task_Update_ReuploadBlocks",
    "U_Task_Update_GetLRCTable",
    "U_Task_Update_RunNewProgram",
    "U_Task_Update_CheckRestart",
    "U_Task_Update_Success",
};

}  // namespace

// Both ends are tested because the number is signed: -1 and kUnitTaskCount give "", 0 gives
// "D_Task_ReadConfig".
const char* UnitTaskName(int task) { return task >= 0 && task < kUnitTaskCount ? kUnitTasks[task] : ""; }

const char* AdapterTaskName(int task) {
  return task >= 0 && task < kAdapterTaskCount ? kAdapterTasks[task] : "";
}

}  // namespace voltrane
