// Downloads the program's installers from the update server into
// InstallerFolder() (private to the user), with progress reports and a
// cancel that the interface may raise. One instance, owned by the worker's
// owner for the program's lifetime.
// Threads: Download and DownloadInstaller run on the worker and block it
// (no overall time-out, but a transfer that stays below the low-speed limit
// fails, and StopTransfers() ends it); Cancel may be called from any
// thread; the sink is called on the worker during a download.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "online/http_transfer.h"

namespace voltrane {

class InstallerProgressSink {
 public:
  virtual ~InstallerProgressSink() = default;
  // Percentage of the announced size received so far, 0..100 (truncated:
  // 100 only when every byte is in). Not called while no size is known.
  virtual void OnInstallerProgress(int percent) = 0;
};

// How an installer download request ended; InstallerOutcomeText gives the
// status-line text of each.
enum class InstallerOutcome {
  Completed,         // "Download completed successfully."
  Aborted,           // "Download aborted."
  TransferFailed,    // "Failed to download file. Check internet connection."
  UnableToValidate,  // "Download failed (unable to validate data)."
  Inconsistent,      // "Failed to download update (inconsistent data)."
  BadName,           // "Invalid file name in the update list."
};
const char* InstallerOutcomeText(InstallerOutcome outcome);

class FileInstallerSave {
 public:
  // Connect 3 s; no overall limit; fails below 64 bytes/s for 30 s; no
  // CaBundle setting.
  static TransferLimits DefaultLimits();
  // received * 100 / total, truncated; -1 when total is not positive.
  static int ProgressPercent(std::int64_t received, std::int64_t total);

  // `owner` receives the progress reports; may be null. Not owned.
  // Installers come from below `updateBaseUrl` (the UpdateBaseUrl
  // installation setting), fetched with `limits` (with the CaBundle
  // setting).
  FileInstallerSave(InstallerProgressSink* owner, std::string updateBaseUrl,
                    const TransferLimits& limits = DefaultLimits());
  FileInstallerSave(const FileInstallerSave&) = delete;
  FileInstallerSave& operator=(const FileInstallerSave&) = delete;

  // Worker thread, between downloads.
  void SetLimits(const TransferLimits& limits) { m_limits = limits; }

  // Clears both cancel requests, then fetches `url` into `target` (see
  // DownloadToFile: replaced only by a complete 2xx answer). True on
  // success; false on any failure, a cancelled transfer included, with the
  // reason in LastError() and on the trace.
  bool Download(const std::string& url, const std::string& target);

  // The worker's whole request: checks `fileName`, downloads
  // InstallerUrl(base, fileName) into InstallerPath(fileName), compares its
  // digest with `expectedMd5` (exactly) and removes a file that does not
  // match. A transfer ended by Cancel or by StopTransfers() is Aborted.
  struct Result {
    InstallerOutcome outcome = InstallerOutcome::TransferFailed;
    std::string path;   // InstallerPath(fileName), "" for a refused name
    std::string error;  // why, for the trace; "" when completed
  };
  Result DownloadInstaller(const std::string& fileName, const std::string& expectedMd5);

  // Any thread: stops the running transfer at its next progress report and
  // leaves a notice for TakeCancelNotice. A cancel while no transfer runs
  // is forgotten when the next download starts.
  void Cancel();
  // Worker: whether a cancel arrived, clearing the notice.
  bool TakeCancelNotice();

  const std::string& LastError() const { return m_lastError; }

 private:
  bool OnProgress(std::int64_t received, std::int64_t total);

  InstallerProgressSink* m_owner;
  std::string m_baseUrl;
  TransferLimits m_limits;
  std::mutex m_lock;              // guards the two flags below
  bool m_cancelTransfer = false;  // consumed by the progress report that stops the transfer
  bool m_cancelNotice = false;    // consumed by the worker after a failed transfer
  bool m_lastStorageFailed = false;
  bool m_lastAborted = false;
  std::string m_lastError;
};

}  // namespace voltrane
