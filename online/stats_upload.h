// The HTTPS POST of one statistics report body to the statistics server.
// Blocks the calling thread (the worker's) until the transfer ends, its
// total time-out passes or StopTransfers() ends it. Certificates are always
// verified (CaBundlePath(caBundle)).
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
  std::string caBundle;  // the "CaBundle" installation setting
  // Why the installation refused the server's address ("" when it did
  // not): then every upload fails at once with this text, contacting
  // nobody.
  std::string refusal{};  // the braces let an aggregate initialiser leave it out

  // "StatsServerUrl" of `installation` (without a trailing "/") +
  // StatsUploadPath, with the default time-outs, its "CaBundle" and its
  // refusal of "StatsServerUrl".
  static StatsUploadSettings FromInstallation(const InstallationSettings& installation);
};

struct StatsUploadResult {
  bool ok = false;       // the transfer completed with a 2xx answer
  long httpStatus = 0;   // 0 when no answer arrived
  // StopTransfers() ended the transfer or kept it from starting: not ok,
  // and no verdict on the report (the server may or may not have it).
  bool stopped = false;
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
