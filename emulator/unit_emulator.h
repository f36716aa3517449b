// The device behind the adapter: a ZIREL unit (V2 or V3, main program or
// bootloader), the Korvaline, or an unsupported device, at frame level.
//
// Rules of the device's side (where the protocol leaves them open):
//  - Power comes from the adapter. Without power the unit is silent and
//    forgets its volatile state (configuration mode, turbo, announced block
//    count). After power-on it answers nothing for boot_ms.
//  - At power-on it starts its bootloader when its program flag is clear,
//    when its program is damaged, or when the adapter holds it there (the
//    adapter's indicator mode is 4, "busy", at power-on: the update chain
//    sets mode 4 before its power cycle); otherwise its main program.
//  - A damaged unit's bootloader answers for damaged_window_ms after
//    power-on, then the broken program takes over and the unit is silent
//    until the next power cycle (unless the adapter holds it in the
//    bootloader).
//  - 'c' clears the program flag; 'N' sets it and starts the main program
//    (with the after-update version if the scenario names one), except with
//    no-restart: then 'N' is answered and the unit stays in its bootloader.
//  - Letters shared by both programs mean different commands: in the main
//    program 'C' (length 4) clears the trouble codes and 'D' (length 4)
//    restores the factory settings; in the bootloader 'C' returns the check
//    table and 'D' (length 133) writes a firmware block. A frame whose
//    letter, length or program does not fit a row of the command table is
//    ignored (no reply), as is an EEPROM read past address 127.
//  - Configuration mode is opened by 'I' for Basic and Advanced firmware and
//    'U' for the others, with the payload 'S' on V2 and 's' on V3; any other
//    combination (or refuse-config) is answered 0 (refused).
//  - EEPROM write permission: see unit_eeprom.h.
//  - Live readings ('A') and the V2 status bytes 75-79, which a V2 unit in
//    its main program keeps up to date in its EEPROM: see live_sensors.h.
//  - Turbo: the unit echoes 0 or 1 when it supports turbo (by default the
//    version rule: bootloader from 0.8; Basic, Normal, Advanced main program
//    from 2.2 on V2 and 0.3 on V3), else answers 0.
// Not thread-safe: the DeviceEmulator calls it under its lock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "emulator/block_store.h"
#include "emulator/emulated_reply.h"
#include "emulator/live_sensors.h"
#include "emulator/request_parser.h"
#include "emulator/scenario.h"
#include "emulator/unit_eeprom.h"

namespace voltrane {

class UnitEmulator {
 public:
  enum class Running { kOff, kBooting, kBootloader, kMain, kSilent };

  explicit UnitEmulator(const Scenario& scenario);

  void PowerOn(std::uint64_t now_ms, bool hold_in_bootloader);
  void PowerOff();
  bool Powered() const { return m_powered; }

  // The reply to one request frame, or nothing when the unit does not answer.
  std::optional<EmulatedReply> Handle(const RequestFrame& frame, std::uint64_t now_ms);

  Running RunningAt(std::uint64_t now_ms) const;
  UnitKind Kind() const { return m_kind; }
  bool ProgramFlag() const { return m_programFlag; }
  bool ConfigMode() const { return m_configMode; }
  std::uint8_t TurboMode() const { return m_turbo; }
  std::string MainVersionText() const;
  std::string BootloaderVersionText() const;
  // The serial payload as sent: 10 bytes for V2 Normal firmware, else 6.
  std::string SerialPayload() const;

  UnitEeprom& Eeprom() { return m_eeprom; }
  const UnitEeprom& Eeprom() const { return m_eeprom; }
  const BlockStore& Blocks() const { return m_blocks; }

  // Live sensors: the controls hold the selector and the trigger for good.
  void SetSelector(SelectorPosition position) { m_sensors.HoldSelector(position); }
  void SetTriggerPull(int percent) { m_sensors.HoldTriggerPull(percent); }
  void SetExternalLight(bool on) { m_sensors.SetExternalLight(on); }

 private:
  bool SupportsTurbo(bool in_bootloader) const;

  Scenario m_scenario;
  UnitKind m_kind;
  UnitFirmware m_firmware;
  std::string m_version;
  int m_beta;
  UnitEeprom m_eeprom;
  BlockStore m_blocks;

  bool m_powered = false;
  bool m_held = false;
  bool m_damaged = false;
  bool m_programFlag = true;
  bool m_configMode = false;
  bool m_inBootloader = false;
  std::uint8_t m_turbo = 0;
  std::uint64_t m_poweredAtMs = 0;
  std::uint64_t m_answersFromMs = 0;

  LiveSensors m_sensors;
};

}  // namespace voltrane
