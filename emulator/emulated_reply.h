// What a device model hands back for one request frame. Plain value type.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace voltrane {

struct EmulatedReply {
  std::vector<std::uint8_t> frame;  // the whole reply frame, start to check byte
  std::uint32_t extra_delay_ms = 0; // work beyond the usual processing time
  std::string responder;            // "adapter", "adapter bootloader", "unit", ...
};

}  // namespace voltrane
