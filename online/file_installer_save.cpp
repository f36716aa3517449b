/*
 * Fetches an installer under a checked name, verifies its digest and turns whatever happened into
 * one outcome for the status line. The worker's request runs name check, folder, transfer and
 * digest in that order, and each failure returns at once. During the transfer, progress reports
 * come back on the same thread, where they look for a cancel and pass a percentage to the sink.
 * The two cancel flags are shared between threads and sit behind the mutex; the results of the
 * last transfer are written on the worker without it.
 */
#include "online/file_installer_save.h"

#include <cstdio>
#include <utility>

#include "online/download_name.h"
#include "online/file_digest.h"
#include "online/file_download.h"
#include "online/update_locations.h"
#include "platform/trace.h"

namespace voltrane {

const char* InstallerOutcomeText(InstallerOutcome outcome) {
  switch (outcome) {
    case InstallerOutcome::Completed: return "Download completed successfully.";
    case InstallerOutcome::Aborted: return "Download aborted.";
    case InstallerOutcome::TransferFailed: return "Failed to download file. Check internet connection.";
    case InstallerOutcome::UnableToValidate: return "Download failed (unable to validate data).";
    case InstallerOutcome::Inconsistent: return "Failed to download update (inconsistent data).";
    case InstallerOutcome::BadName: return "Invalid file name in the update list.";
  }
  return "";
}

TransferLimits FileInstallerSave::DefaultLimits() {
  TransferLimits limits;
  limits.connectTimeout = std::chrono::seconds(3);
  limits.lowSpeedBytesPerSecond = 64;
  limits.lowSpeedTime = std::chrono::seconds(30);
  return limits;
}

int FileInstallerSave::ProgressPercent(std::int64_t received, std::int64_t total) {
  if (total <= 0) return -1;
  if (received >= total) return 100;
  if (received <= 0) return 0;
  // Multiplying first keeps the fraction: 1 of 3 bytes gives 100 / 3 = 33, while 1 / 3 * 100 would
  // give 0.
  return static_cast<int>(received * 100 / total);
}

FileInstallerSave::FileInstallerSave(InstallerProgressSink* owner, std::string updateBaseUrl,
                                     const TransferLimits& limits)
    : m_owner(owner), m_baseUrl(std::move(updateBaseUrl)), m_limits(limits) {}

// One request sets two flags because two places consume them: OnProgress takes the first to end
// the transfer, DownloadInstaller the second to name the outcome.
void FileInstallerSave::Cancel() {
  std::lock_guard<std::mutex> lock(m_lock);
  m_cancelTransfer = true;
  m_cancelNotice = true;
}

bool FileInstallerSave::TakeCancelNotice() {
  std::lock_guard<std::mutex> lock(m_lock);
  const bool notice = m_cancelNotice;
  m_cancelNotice = false;
  return notice;
}

bool FileInstallerSave::OnProgress(std::int64_t received, std::int64_t total) {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_cancelTransfer) {
      m_cancelTransfer = false;
      return false;
    }
  }
  // The lock is released by now, so a sink that calls Cancel from its report does not deadlock.
  const int percent = ProgressPercent(received, total);
  if (percent >= 0 && m_owner) m_owner->OnInstallerProgress(percent);
  return true;
}

bool FileInstallerSave::Download(const std::string& url, const std::string& target) {
  {
    // A cancel that came after the previous transfer ended belongs to that
    // one; it must not stop this one.
    std::lock_guard<std::mutex> lock(m_lock);
    m_cancelTransfer = false;
    m_cancelNotice = false;
  }
  const TransferResult result = DownloadToFile(
      url, target, m_limits,
      [this](std::int64_t received, std::int64_t total) { return OnProgress(received, total); });
  m_lastError = result.error;
  m_lastStorageFailed = result.storageFailed;
  m_lastAborted = result.aborted;
  if (!result.ok) TraceLine() << result.error << "\n";
  return result.ok;
}

FileInstallerSave::Result FileInstallerSave::DownloadInstaller(const std::string& fileName,
                                                               const std::string& expectedMd5) {
  Result result;
  result.error = DownloadNameError(fileName);
  if (!result.error.empty()) {
    result.outcome = InstallerOutcome::BadName;
    TraceLine() << "\n" << result.error << "\n";
    return result;
  }
  result.path = InstallerPath(fileName);
  if (!EnsureCacheSubfolder(InstallerFolder(), &result.error)) {
    result.outcome = InstallerOutcome::UnableToValidate;
    TraceLine() << "\n" << result.error << "\n";
    return result;
  }
  // A cancel raised after the last progress report leaves a completed transfer as it is: the
  // notice is not looked at on success, and the next Download clears it.
  if (!Download(InstallerUrl(m_baseUrl, fileName), result.path)) {
    result.error = m_lastError;
    // Taken whatever ended the transfer, so that no notice outlives its request.
    const bool cancelled = TakeCancelNotice();
    // The notice also covers a cancel that arrived while the transfer was failing for another
    // reason; m_lastAborted covers StopTransfers(), which leaves no notice.
    if (cancelled || m_lastAborted) {
      result.outcome = InstallerOutcome::Aborted;
    } else if (m_lastStorageFailed) {
      result.outcome = InstallerOutcome::UnableToValidate;
    } else {
      result.outcome = InstallerOutcome::TransferFailed;
    }
    return result;
  }
  std::string digest;
  if (!FileMd5Hex(result.path, digest)) {
    result.outcome = InstallerOutcome::UnableToValidate;
    result.error = "cannot read " + result.path;
    return result;
  }
  // The comparison is of text, so the same digest listed in upper case or without the dashes
  // counts as a mismatch.
  if (digest != expectedMd5) {
    // A program that is not the one listed must not stay where the install
    // button would find it.
    std::remove(result.path.c_str());
    result.outcome = InstallerOutcome::Inconsistent;
    result.error = "digest " + digest + " differs from the listed " + expectedMd5;
    return result;
  }
  result.outcome = InstallerOutcome::Completed;
  result.error.clear();
  return result;
}

}  // namespace voltrane
