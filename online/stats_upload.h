// The HTTPS POST of one statistics report body to the statistics server.
// Blocks the calling thread (the worker's) until the transfer ends or its
// total time-out passes. Certificates are always verified (CaBundlePath()).
#pragma once

#include <chrono>
#include <string>

namespace voltrane {

class InstallationSettings;

// The server's path below the "StatsServerUrl" installation setting.
inline constexpr char StatsUploadPath[] = "/vlt_stats/sc_communication.php";

struct StatsUploadSettings {
  std::string url;  // the whole endpoint, https only
  std::chrono::milliseconds connectTimeout{2000};
  std::chrono::milliseconds totalTimeout{30000};

  // "StatsServerUrl" of `installation` (without a trailing "/") +
  // StatsUploadPath, with the default time-outs.
  static StatsUploadSettings FromInstallation(const InstallationSettings& installation);
};

struct StatsUploadResult {
  bool ok = false;       // the transfer completed with a 2xx answer
  long httpStatus = 0;   // 0 when no answer arrived
  std::string error;     // one line, for standard error; empty when ok
};

class StatsUpload {
 public:
  // Sends `body` up to its first zero byte as form data
  // (application/x-www-form-urlencoded); the answer's content is dropped.
  // An answer outside 2xx is a failure: the server did not take the report.
  static StatsUploadResult Send(const StatsUploadSettings& settings, const std::string& body);
};

}  // namespace voltrane
