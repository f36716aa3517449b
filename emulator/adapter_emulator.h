// The USB adapter at frame level: its main program or its bootloader, and
// the unit behind it.
//
// Rules of the adapter's side (where the protocol leaves them open):
//  - Main program: it answers its own letters ('2' mode, 'q' hello, '3' unit
//    power, 'v' version, 'R' reset, '4' serial, '5' board data, '6' Regional
//    Lock (answered with the letter 'w', and only by a version with Regional
//    Lock capability), 't' turbo (from version 0.4)); every other frame is
//    relayed to the unit while the unit has power, and the unit's reply comes
//    back unchanged. Without unit power a relayed frame gets no reply.
//  - Bootloader: it answers 'v', 'q', 'R', '4', '5' and the update commands
//    'c', 'D' (length 133), 'F', 'C', 'N'; it relays nothing and gives the
//    unit no power.
//  - 'R' from the main program restarts into the bootloader and stays there
//    (an update follows); 'R' from the bootloader restarts into the main
//    program when the program flag is set, else into the bootloader. 'c'
//    clears the program flag, 'N' sets it and starts the main program. Every
//    restart, and plugging in, switches the unit's power off and resets mode
//    (2) and turbo (0); the first answer comes boot_ms later.
//  - The indicator mode is remembered; mode 4 at unit power-on holds the unit
//    in its bootloader (see unit_emulator.h).
// Not thread-safe: the DeviceEmulator calls it under its lock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "emulator/block_store.h"
#include "emulator/emulated_reply.h"
#include "emulator/request_parser.h"
#include "emulator/scenario.h"
#include "emulator/unit_emulator.h"

namespace voltrane {

class AdapterEmulator {
 public:
  enum class Running { kOff, kBooting, kBootloader, kMain };

  // `unit` may be null (nothing behind the adapter); it must outlive this.
  AdapterEmulator(const Scenario& scenario, UnitEmulator* unit);

  // USB power: plugging in boots the adapter, unplugging cuts everything.
  // `booted`: it was plugged in long ago and answers at once.
  void PlugIn(std::uint64_t now_ms, bool booted = false);
  void Unplug();

  // The reply to one request frame (its own or the unit's), or nothing.
  std::optional<EmulatedReply> Handle(const RequestFrame& frame, std::uint64_t now_ms);

  Running RunningAt(std::uint64_t now_ms) const;
  std::uint8_t Mode() const { return m_mode; }
  bool UnitPower() const { return m_unitPower; }
  std::uint8_t Turbo() const { return m_turbo; }
  std::uint8_t RegionalLock() const { return m_regionalLock; }
  bool ProgramFlag() const { return m_programFlag; }
  std::string Version() const { return m_version; }
  const BlockStore& Blocks() const { return m_blocks; }
  // Cuts and restores the unit's power at once (a brown-out of the unit).
  void UnitPowerLoss(std::uint64_t now_ms);
  // Another unit (or none) is plugged in in place of the current one; it
  // gets power at once when the adapter gives the unit power.
  void ReplaceUnit(UnitEmulator* unit, std::uint64_t now_ms);

 private:
  void Restart(std::uint64_t now_ms, bool into_bootloader);
  bool SupportsTurbo() const;

  Scenario m_scenario;
  UnitEmulator* m_unit;
  BlockStore m_blocks;
  std::string m_version;

  bool m_plugged = false;
  bool m_inBootloader = false;
  bool m_programFlag = true;
  bool m_unitPower = false;
  std::uint8_t m_mode = 2;
  std::uint8_t m_turbo = 0;
  std::uint8_t m_regionalLock = 0;
  std::uint64_t m_answersFromMs = 0;
};

}  // namespace voltrane
