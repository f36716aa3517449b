// The unit's 128-byte EEPROM: factory settings, plausible statistics and
// trouble codes, and the unit's write permission.
//
// Write permission (the unit's side of "refused writes"):
//  - the statistics bytes (0x19-0x1A, 0x1E-0x23, 0x25-0x3C) take writes at
//    any time, so the statistics validation can repair them without entering
//    the configuration mode;
//  - every other address below 0x50 takes writes only in configuration mode;
//  - 0x50-0x7F (factory data) never take writes, and neither does an address
//    listed as refused in the scenario. A refused write is answered "ER".
// Plain value type, not thread-safe.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <set>

#include "emulator/scenario.h"

namespace voltrane {

inline constexpr std::size_t kUnitEepromSize = 128;

class UnitEeprom {
 public:
  UnitEeprom(UnitKind kind, bool bad_statistics, bool trouble_codes);

  std::uint8_t At(std::size_t address) const { return m_bytes.at(address); }
  void Set(std::size_t address, std::uint8_t value) { m_bytes.at(address) = value; }
  const std::array<std::uint8_t, kUnitEepromSize>& Bytes() const { return m_bytes; }

  bool MayWrite(std::size_t address, bool config_mode, const std::set<int>& refused) const;
  // Settings back to their factory values; statistics, trouble codes,
  // calibration and the Regional Lock byte stay.
  void RestoreFactorySettings();
  // Every trouble-code byte to 0x40 (bit 6 is set in every stored byte).
  void ClearTroubleCodes();

  static bool IsStatisticsAddress(std::size_t address);

 private:
  UnitKind m_kind;
  std::array<std::uint8_t, kUnitEepromSize> m_bytes{};
};

}  // namespace voltrane
