/*
 * Builds one outgoing frame in a fixed array, without heap memory.
 */
#include "device/command_packet.h"

#include <algorithm>

#include "core/text_helpers.h"

namespace voltrane {

CommandPacket CommandPacket::Make(std::uint8_t letter, const std::uint8_t* payload,
                                  std::size_t size) {
  CommandPacket p;
  size = std::min(size, kMaxRequestLength - 4);
  p.length = size + 4;
  p.bytes[0] = kRequestStartByte;
  p.bytes[1] = static_cast<std::uint8_t>(p.length);
  p.bytes[2] = letter;
  if (size > 0) std::copy(payload, payload + size, p.bytes.begin() + 3);
  // The check byte comes last because it covers the finished bytes: with size 1, length is 5 and
  // bytes 0 to 3 count.
  p.bytes[p.length - 1] = Lrc(p.bytes.data(), static_cast<int>(p.length - 1));
  return p;
}

}  // namespace voltrane
