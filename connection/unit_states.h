// The connection procedure's states 8 to 18, 20 to 28 and 30 to 38: the
// unit powered through the adapter and probed, a lost unit noticed and the
// power cycle that looks for one again, the device identified (unit V2 or
// V3, Korvaline, unsupported) and its EEPROM read and repaired, the device
// shown on the status page with the tasks the user asked for meanwhile
// settled, and the states of a device that cannot be configured (an
// unsupported firmware, only a bootloader, a program that does not start)
// waiting for a firmware update.
//
// A failed unit command is a lost unit (state 9); only a failed adapter
// command is a lost adapter (state 2).
//
// Sources: unit_states.cpp (probe, power cycle, identification, EEPROM and
// repairs), unit_connected_states.cpp (lost unit, connected states, the
// states after a program failure).
//
// Worker thread only.
#pragma once

#include <cstdint>

#include "connection/device_column.h"

namespace voltrane {

// Flags of the views these states queue; the pages give them their meaning.
namespace unit_view {
inline constexpr std::uint8_t kSensorReset = 0x02;  // V2 and V3 sensor views
inline constexpr std::uint8_t kDtcV2 = 0x01;
inline constexpr std::uint8_t kDtcV3 = 0x02;
inline constexpr std::uint8_t kDtcClear = 0x04;
inline constexpr std::uint8_t kStatsFill = 0x01;
inline constexpr std::uint8_t kStatsUnsupported = 0x04;
inline constexpr std::uint8_t kStatsCorrection = 0x10;
inline constexpr std::uint16_t kSettingsV2 = 0x04;
inline constexpr std::uint16_t kSettingsV3 = 0xC0;
// A unit in its main program with no task pending: 0x22, then 0x09.
inline constexpr std::uint16_t kSettingsIdleFirst = 0x22;
inline constexpr std::uint16_t kSettingsIdleSecond = 0x09;
}  // namespace unit_view

struct ProcedureContext;

class UnitStates {
 public:
  explicit UnitStates(ProcedureContext& context) : m_context(context), m_column(context) {}

  // One step of `state` (one of this group's states).
  void RunState(int state);

 private:
  // unit_states.cpp
  void PreDisconnected();                 // 8
  void NotConnected();                    // 10
  void PreReset();                        // 11
  void Reset();                           // 12
  void EnablePowerSupply();               // 13
  void CheckFirmwareState();              // 14
  void GetSerial();                       // 15
  void GetPcbData();                      // 16
  void EnableTurboMode();                 // 17
  void GetEeprom(int command, int next);  // 24 to 28
  void GetEepromPart4();                  // 27
  void GetAdc();                          // 30
  void ReconfigureTrigger();              // 31
  void SetFirstProgramFlag();             // 32
  // A power command; false (and the adapter lost) when it failed.
  bool Power(bool on);
  // 17 when both ends can switch to turbo, else 15.
  int AfterIdentification() const;
  // Writes `value` at `address`; false (and the unit lost) when no valid
  // answer came. A byte the unit declines is traced and passed over.
  bool WriteEeprom(int address, int value);

  // unit_connected_states.cpp
  void Disconnected();  // 9
  void Connected();     // 18
  void ConnectedUnit();
  void ConnectedKorvaline();
  void SettlePendingTasks();
  void ConnectedWithUnsupportedSoftware();  // 20
  void ConnectedWithoutSoftware();          // 21
  void PreResetWithoutSoftware();           // 22
  void ResetWithoutSoftware();              // 23
  void GetVersionAfterProgramFailure();     // 33
  void GetSerialAfterProgramFailure();      // 34
  void GetPcbDataAfterProgramFailure();     // 35
  void PreResetAfterProgramFailure();       // 36
  void ResetAfterProgramFailure();          // 37
  void ConnectedAfterProgramFailure();      // 38
  // The unit update was asked for (from a file or a download).
  bool UnitUpdateRequested() const;
  // The mode of a device without a usable program: idle and "no program"
  // by turns; false (and the adapter lost) when it could not be sent.
  bool AlternateMode();
  // A command of the unit; false (and the unit lost) when it failed.
  bool UnitOrLost(int command);

  ProcedureContext& m_context;
  DeviceColumn m_column;
};

}  // namespace voltrane
