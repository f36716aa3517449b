// One entry of a settings write list: one EEPROM byte to write.
#pragma once

#include <cstdint>

namespace voltrane {

struct EepromWrite {
  std::uint8_t address = 0;  // 0..127
  std::uint8_t data = 0;

  friend bool operator==(const EepromWrite&, const EepromWrite&) = default;
};

}  // namespace voltrane
