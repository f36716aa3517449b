#include "emulator/frame_log.h"

#include <cstdio>

namespace voltrane {

std::string FrameLog::Format(const std::vector<LoggedFrame>& frames) {
  std::string out;
  for (const LoggedFrame& f : frames) {
    char head[48];
    std::snprintf(head, sizeof head, "%8llu ms  %s ", static_cast<unsigned long long>(f.time_ms),
                  f.direction == FrameDirection::kToDevice ? "PC>DEV" : "DEV>PC");
    out += head;
    for (std::uint8_t b : f.bytes) {
      char hex[4];
      std::snprintf(hex, sizeof hex, " %02x", b);
      out += hex;
    }
    if (!f.note.empty()) out += "   (" + f.note + ")";
    out += '\n';
  }
  return out;
}

}  // namespace voltrane
