// Protocol frames built by the tests themselves, from the frame layout and
// the core's Lrc only (never with the device layer's or the emulator's own
// code), so that a test never checks code against itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace voltrane::test {

using Bytes = std::vector<std::uint8_t>;

// start, length, letter, payload, XOR of everything before.
Bytes BuildFrame(std::uint8_t start, char letter, const Bytes& payload);
// 0xAB ...: towards the device.
Bytes RequestFrame(char letter, const Bytes& payload = {});
// 0xAC ...: back from the device.
Bytes ReplyFrame(char letter, const Bytes& payload);
// Each byte as two lower-case digits followed by a blank.
std::string Hex(const Bytes& bytes);

}  // namespace voltrane::test
