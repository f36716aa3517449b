// The 40 states of the connection procedure and their trace names.
#pragma once

namespace voltrane {

// The values are more than labels: they index the name table, and Step() compares them by size to
// tell the wait states from those with a step of their own. The enum is unscoped so that its
// values convert to the plain int in which the context keeps the state.
enum E_ConnectionProcedure {
  // The two wait states must stay below all others, because Step() dispatches only values greater
  // than Wait.
  E_ConnectionProcedure_Init_Wait = 0,
  E_ConnectionProcedure_Wait = 1,
  E_ConnectionProcedure_Padrix_Disconnected = 2,
  // A new context starts in this state.
  E_ConnectionProcedure_Padrix_Not_Connected = 3,
  E_ConnectionProcedure_Padrix_GetPCBData = 4,
  E_ConnectionProcedure_Padrix_GetSerial = 5,
  E_ConnectionProcedure_Padrix_Without_Software = 6,
  E_ConnectionProcedure_Padrix_Update = 7,
  E_ConnectionProcedure_Device_Pre_Disconnected = 8,
  // UnitLost() leads here, as AdapterLost() leads to Padrix_Disconnected.
  E_ConnectionProcedure_Device_Disconnected = 9,
  E_ConnectionProcedure_Device_Not_Connected = 10,
  E_ConnectionProcedure_Device_Pre_Reset = 11,
  E_ConnectionProcedure_Device_Reset = 12,
  E_ConnectionProcedure_Device_Enable_Power_Supply = 13,
  E_ConnectionProcedure_Device_Check_Firmware_State = 14,
  E_ConnectionProcedure_Device_Get_Serial = 15,
  E_ConnectionProcedure_Device_Get_PCB_Data = 16,
  E_ConnectionProcedure_Device_Enable_Turbo_Mode = 17,
  E_ConnectionProcedure_Device_Connected = 18,
  E_ConnectionProcedure_Device_Connected_With_Software = 19,
  E_ConnectionProcedure_Device_Connected_With_Unsupported_Software = 20,
  E_ConnectionProcedure_Device_Connected_Without_Software = 21,
  E_ConnectionProcedure_ZIREL_Pre_Reset_Without_Software = 22,
  E_ConnectionProcedure_ZIREL_Reset_Without_Software = 23,
  E_ConnectionProcedure_ZIREL_Get_EEPROM_Part1 = 24,
  E_ConnectionProcedure_ZIREL_Get_EEPROM_Part2 = 25,
  E_ConnectionProcedure_ZIREL_Get_EEPROM_Part3 = 26,
  E_ConnectionProcedure_ZIREL_Get_EEPROM_Part4 = 27,
  E_ConnectionProcedure_ZIREL_Get_EEPROM_Part5 = 28,
  E_ConnectionProcedure_ZIREL_Restore_Statistics_Validation = 29,
  E_ConnectionProcedure_ZIREL_Get_ADC = 30,
  E_ConnectionProcedure_ZIREL_Reconfigure_Trigger = 31,
  E_ConnectionProcedure_ZIREL_Set_First_Program_Flag = 32,
  E_ConnectionProcedure_Device_Get_Version_After_Program_Failure = 33,
  E_ConnectionProcedure_Device_Get_Serial_After_Program_Failure = 34,
  E_ConnectionProcedure_Device_Get_PCB_Data_After_Program_Failure = 35,
  E_ConnectionProcedure_Device_Pre_Reset_After_Program_Failure = 36,
  E_ConnectionProcedure_Device_Reset_After_Program_Failure = 37,
  E_ConnectionProcedure_Device_Connected_After_Program_Failure = 38,
  E_ConnectionProcedure_Device_Update = 39,
};

// Must stay one more than the last state, here 39 + 1. It sizes the name table and is the upper
// bound in Step() and DueInMs(); if it were too small, the last states would never run.
inline constexpr int kConnectionProcedureStates = 40;

// "E_ConnectionProcedure_<name>" for 0..39; "" otherwise.
const char* ConnectionProcedureStateName(int state);

}  // namespace voltrane
