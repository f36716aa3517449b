// The unit's 128-byte EEPROM: factory settings, plausible statistics,
// trouble codes and calibration, and the unit's write permission.
//
// Write permission (the unit's side of "refused writes") comes from the
// write map in unit_eeprom.cpp: one row per span of addresses that a
// generation's program takes, with the access it needs:
//  - the statistics (0x19-0x1A, 0x1E-0x23, 0x25-0x3C) take writes at any
//    time, so the statistics validation can repair them without entering
//    the configuration mode;
//  - the settings, the Regional Lock byte, the calibration bytes of the
//    generation and, on V3 from firmware 0.3, the selector limits 0x70-0x72
//    take writes only in configuration mode;
//  - every other address never does (the trouble codes, the temperature
//    correction 0x45, the V2 status bytes 0x4B-0x4F, the factory data from
//    0x50), and neither does an address listed as refused in the scenario.
// A refused write is answered "ER" and changes nothing.
// Plain value type, not thread-safe.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <set>

#include "emulator/scenario.h"

namespace voltrane {

inline constexpr std::size_t kUnitEepromSize = 128;

enum class WriteAccess { kNever, kConfigMode, kAnyTime };

class UnitEeprom {
 public:
  UnitEeprom(UnitKind kind, bool bad_statistics, bool trouble_codes);

  std::uint8_t At(std::size_t address) const { return m_bytes.at(address); }
  void Set(std::size_t address, std::uint8_t value) { m_bytes.at(address) = value; }
  const std::array<std::uint8_t, kUnitEepromSize>& Bytes() const { return m_bytes; }

  // What a write to `address` needs on this generation with main-program
  // version `version` (e.g. 0.4).
  WriteAccess AccessAt(std::size_t address, double version) const;
  bool MayWrite(std::size_t address, double version, bool config_mode, const std::set<int>& refused) const;
  // Settings back to their factory values; statistics, trouble codes,
  // calibration and the Regional Lock byte stay.
  void RestoreFactorySettings();
  // Every trouble-code byte to 0x40 (bit 6 is set in every stored byte).
  void ClearTroubleCodes();

 private:
  UnitKind m_kind;
  std::array<std::uint8_t, kUnitEepromSize> m_bytes{};
};

}  // namespace voltrane
