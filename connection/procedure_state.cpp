/*
 * Maps a state number to the name written in the trace, through a table indexed by the state's
 * value.
 */
#include "connection/procedure_state.h"

namespace voltrane {
namespace {

// The position in the table is the state's number, so the order must follow the enum exactly: the
// entry at index 19 is the twentieth line, Device_Connected_With_Software. When a state is
// inserted or moved, change both lists together. The fixed size makes the compiler reject a
// surplus name, but a missing one compiles and leaves a null pointer in the last entry.
constexpr const char* kNames[kConnectionProcedureStates] = {
    "E_ConnectionProcedure_Init_Wait",
    "E_ConnectionProcedure_Wait",
    "E_ConnectionProcedure_Padrix_Disconnected",
    "E_ConnectionProcedure_Padrix_Not_Connected",
    "E_ConnectionProcedure_Padrix_GetPCBData",
    "E_ConnectionProcedure_Padrix_GetSerial",
    "E_ConnectionProcedure_Padrix_Without_Software",
    "E_ConnectionProcedure_Padrix_Update",
    "E_ConnectionProcedure_Device_Pre_Disconnected",
    "E_ConnectionProcedure_Device_Disconnected",
    "E_ConnectionProcedure_Device_Not_Connected",
    "E_ConnectionProcedure_Device_Pre_Reset",
    "E_ConnectionProcedure_Device_Reset",
    "E_ConnectionProcedure_Device_Enable_Power_Supply",
    "E_ConnectionProcedure_Device_Check_Firmware_State",
    "E_ConnectionProcedure_Device_Get_Serial",
    "E_ConnectionProcedure_Device_Get_PCB_Data",
    "E_ConnectionProcedure_Device_Enable_Turbo_Mode",
    "E_ConnectionProcedure_Device_Connected",
    "E_ConnectionProcedure_Device_Connected_With_Software",
    "E_ConnectionProcedure_Device_Connected_With_Unsupported_Software",
    "E_ConnectionProcedure_Device_Connected_Without_Software",
    "E_ConnectionProcedure_ZIREL_Pre_Reset_Without_Software",
    "E_ConnectionProcedure_ZIREL_Reset_Without_Software",
    "E_ConnectionProcedure_ZIREL_Get_EEPROM_Part1",
    "E_ConnectionProcedure_ZIREL_Get_EEPROM_Part2",
    "E_ConnectionProcedure_ZIREL_Get_EEPROM_Part3",
    "E_ConnectionProcedure_ZIREL_Get_EEPROM_Part4",
    "E_ConnectionProcedure_ZIREL_Get_EEPROM_Part5",
    "E_ConnectionProcedure_ZIREL_Restore_Statistics_Validation",
    "E_ConnectionProcedure_ZIREL_Get_ADC",
    "E_ConnectionProcedure_ZIREL_Reconfigure_Trigger",
    "E_ConnectionProcedure_ZIREL_Set_First_Program_Flag",
    "E_ConnectionProcedure_Device_Get_Version_After_Program_Failure",
    "E_ConnectionProcedure_Device_Get_Serial_After_Program_Failure",
    "E_ConnectionProcedure_Device_Get_PCB_Data_After_Program_Failure",
    "E_ConnectionProcedure_Device_Pre_Reset_After_Program_Failure",
    "E_ConnectionProcedure_Device_Reset_After_Program_Failure",
    "E_ConnectionProcedure_Device_Connected_After_Program_Failure",
    "E_ConnectionProcedure_Device_Update",
};

}  // namespace

// The range check comes before the table access, so -1 or 40 gives an empty string instead of a
// read outside the table. The returned pointer refers to a string literal: it stays valid for the
// whole run and must not be freed.
const char* ConnectionProcedureStateName(int state) {
  return state >= 0 && state < kConnectionProcedureStates ? kNames[state] : "";
}

}  // namespace voltrane
