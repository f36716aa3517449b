// Every frame on the emulated line, both ways, with its time stamp, so that
// tests can assert exact command sequences. Plain value type; the
// DeviceEmulator keeps one under its lock and hands out copies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace voltrane {

enum class FrameDirection { kToDevice, kToHost };

struct LoggedFrame {
  std::uint64_t time_ms = 0;         // request: when it was complete at the device;
                                     // reply: when its first byte was due at the PC
  FrameDirection direction = FrameDirection::kToDevice;
  std::vector<std::uint8_t> bytes;   // exactly as on the wire (faults included)
  std::string note;                  // who handled or sent it, faults applied
  // The same times in microseconds, for the frame's first and last byte:
  // request: the PC began sending it, it was complete at the device;
  // reply: its first and its last byte were due at the PC.
  std::uint64_t first_us = 0;
  std::uint64_t last_us = 0;

  char Letter() const { return bytes.size() > 2 ? static_cast<char>(bytes[2]) : 0; }
};

class FrameLog {
 public:
  void Add(LoggedFrame frame) { m_frames.push_back(std::move(frame)); }
  const std::vector<LoggedFrame>& Frames() const { return m_frames; }
  void Clear() { m_frames.clear(); }
  // The requests so far whose bytes begin with `start`.
  std::size_t CountRequests(const std::vector<std::uint8_t>& start) const;
  // One line per frame: "   12 ms  PC>DEV  ab 04 76 d9   (adapter)".
  static std::string Format(const std::vector<LoggedFrame>& frames);

 private:
  std::vector<LoggedFrame> m_frames;
};

}  // namespace voltrane
