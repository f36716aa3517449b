// A frame towards the adapter or the unit (both command sets share the line):
//   [0xAB][N][letter][payload: N - 4 bytes][Lrc of bytes 0 .. N - 2]
// N counts the whole frame. Replies have the same layout with 0xAC.
// There is no escaping: 0xAB and 0xAC may appear anywhere inside a frame.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace voltrane {

inline constexpr std::uint8_t kRequestStartByte = 0xAB;
inline constexpr std::uint8_t kReplyStartByte = 0xAC;
// The longest request in use: a firmware block (letter, index, 128 bytes).
inline constexpr std::size_t kMaxRequestLength = 133;
// A reply is at most 255 bytes; reply buffers are one byte larger.
inline constexpr std::size_t kReplyBufferSize = 256;

struct CommandPacket {
  std::array<std::uint8_t, kMaxRequestLength> bytes{};
  std::size_t length = 0;

  // Builds [0xAB][4 + size][letter][payload][check byte]. A payload longer
  // than 129 bytes is cut to fit (no command has one).
  static CommandPacket Make(std::uint8_t letter, const std::uint8_t* payload, std::size_t size);

  const std::uint8_t* data() const { return bytes.data(); }
};

}  // namespace voltrane
