// Short forms of what a unit task sent and queued, so that a test table can
// list them: the requests of the emulator's frame log ("mode 4" for
// ADP_SET_MODE, "w 34=00" for an EEPROM write, else the command letter,
// one entry per try) and the notifications as RecordingSink describes them,
// with the statistics view spelled "stats-view:<flags>".
//
// Test thread only.
#pragma once

#include <string>
#include <vector>

#include "emulator/device_emulator.h"
#include "tests/worker/recording_sink.h"

namespace voltrane::testing {

inline std::vector<std::string> RequestLog(DeviceEmulator& emulator) {
  std::vector<std::string> out;
  for (const LoggedFrame& frame : emulator.Log()) {
    if (frame.direction != FrameDirection::kToDevice || frame.bytes.size() < 4) continue;
    const char letter = frame.Letter();
    if (letter == '2' && frame.bytes.size() >= 5) {
      out.push_back("mode " + std::to_string(frame.bytes[3]));
    } else if (letter == 'w' && frame.bytes.size() >= 6) {
      out.push_back("w " + RecordingSink::Hex(frame.bytes[3]).substr(2) + "=" +
                    RecordingSink::Hex(frame.bytes[4]).substr(2));
    } else {
      out.emplace_back(1, letter);
    }
  }
  return out;
}

inline std::vector<std::string> Notified(const RecordingSink& sink) {
  std::vector<std::string> out;
  for (const Notification& n : sink.Notifications()) {
    const auto* stats = n.type == NotificationType::EVT_WK_STATISTICS_VIEW ? n.As<StatisticsEventData>() : nullptr;
    out.push_back(stats != nullptr ? "stats-view:" + RecordingSink::Hex(stats->flags) : RecordingSink::Describe(n));
  }
  return out;
}

}  // namespace voltrane::testing
