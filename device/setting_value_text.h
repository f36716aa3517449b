// The text of a setting's value as the diagnostic report shows it, from the
// EEPROM image. Pure; any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace voltrane {

// `number` in the unit model's numbering 0..19; "INVALID INPUT PARAMETER"
// for any other. A value not listed gives "OUT OF RANGE (<hex>)".
// `deviceType` is a D_DeviceType value (it decides number 16).
std::string SettingValueTextOf(const std::array<std::uint8_t, 128>& eeprom, int deviceType,
                               int number);

}  // namespace voltrane
