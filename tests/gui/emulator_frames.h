// The request frames of a voltrane-emulator frame log (its --log output):
// the time each was complete at the device and its bytes as hexadecimal
// text ("ab 04 76 d9").
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

struct LoggedRequest {
  std::uint64_t timeMs = 0;
  std::string bytes;
};

inline std::vector<LoggedRequest> RequestsOf(const std::string& log) {
  std::vector<LoggedRequest> requests;
  std::istringstream lines(log);
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t arrow = line.find("PC>DEV");
    if (arrow == std::string::npos) continue;
    LoggedRequest request;
    request.timeMs = std::stoull(line.substr(0, line.find(" ms")));
    std::string rest = line.substr(arrow + 6);
    const std::size_t note = rest.find("  (");
    if (note != std::string::npos) rest = rest.substr(0, note);
    const std::size_t first = rest.find_first_not_of(' ');
    const std::size_t last = rest.find_last_not_of(' ');
    request.bytes = first == std::string::npos ? "" : rest.substr(first, last - first + 1);
    requests.push_back(request);
  }
  return requests;
}
