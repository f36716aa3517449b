// One block of a firmware image as the update commands send it: 128 data
// bytes and their check byte (the XOR of the 128 bytes). Plain value type.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace voltrane {

inline constexpr std::size_t kFirmwareBlockDataSize = 128;

struct FirmwareBlock {
  std::array<std::uint8_t, kFirmwareBlockDataSize> data{};
  std::uint8_t lrc = 0;
};

static_assert(sizeof(FirmwareBlock) == 129, "a firmware block is 129 bytes");

}  // namespace voltrane
