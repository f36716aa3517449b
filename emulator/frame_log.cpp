/*
 * Renders logged frames as text, one line each, and counts the requests that begin with given
 * bytes.
 */
#include "emulator/frame_log.h"

#include <algorithm>
#include <cstdio>

namespace voltrane {

std::string FrameLog::Format(const std::vector<LoggedFrame>& frames) {
  std::string out;
  for (const LoggedFrame& f : frames) {
    // Large enough for the longest case: 20 digits of time, 12 fixed characters and the
    // terminator.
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

std::size_t FrameLog::CountRequests(const std::vector<std::uint8_t>& start) const {
  return static_cast<std::size_t>(std::count_if(m_frames.begin(), m_frames.end(), [&](const LoggedFrame& f) {
    // The size test must come before std::equal, which does not check the end of f.bytes. An empty
    // `start` matches every request.
    return f.direction == FrameDirection::kToDevice && f.bytes.size() >= start.size() &&
           std::equal(start.begin(), start.end(), f.bytes.begin());
  }));
}

}  // namespace voltrane
