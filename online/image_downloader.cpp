/*
 * Fetches one picture into the picture folder and keeps it only if its MD5 digest equals the
 * listed one. DownloadPicture runs Fetch, which checks its arguments, prepares the folder,
 * transfers through Download and then verifies the file on disk. A failing step leaves its reason
 * in m_lastError and skips the rest.
 */
#include "online/image_downloader.h"

#include <cstdio>
#include <utility>

#include "online/download_name.h"
#include "online/file_digest.h"
#include "online/file_download.h"
#include "online/update_locations.h"
#include "platform/trace.h"

namespace voltrane {

TransferLimits ImageDownloader::DefaultLimits() {
  TransferLimits limits;
  limits.connectTimeout = std::chrono::seconds(3);
  // A stalled server must not hold the worker, which nothing else can use
  // meanwhile.
  limits.totalTimeout = std::chrono::seconds(30);
  limits.maxBytes = 8u * 1024u * 1024u;
  return limits;
}

ImageDownloader::ImageDownloader(std::string updateBaseUrl, const TransferLimits& limits)
    : m_baseUrl(std::move(updateBaseUrl)), m_limits(limits) {}

bool ImageDownloader::Download(const std::string& url, const std::string& target) {
  const TransferResult result = DownloadToFile(url, target, m_limits);
  // Assigned on success as well, so the reason of an earlier call is overwritten.
  m_lastError = result.error;
  if (!result.ok) TraceLine() << result.error << "\n";
  return result.ok;
}

bool ImageDownloader::Fetch(const std::string& name, const std::string& expectedMd5) {
  // Comes first because `name` becomes part of a URL and a file path below; empty means accepted.
  m_lastError = DownloadNameError(name);
  // A picture the list gives no digest for cannot be checked: refused like
  // one with the wrong digest, without fetching it.
  if (m_lastError.empty() && expectedMd5.empty()) m_lastError = "picture " + name + " has no digest in the list";
  if (!m_lastError.empty()) {
    TraceLine() << m_lastError << "\n";
    return false;
  }
  if (!EnsureCacheSubfolder(PictureFolder(), &m_lastError)) {
    TraceLine() << m_lastError << "\n";
    return false;
  }
  const std::string path = PicturePath(name);
  if (!Download(PictureUrl(m_baseUrl, name), path)) return false;
  std::string digest;
  // An unreadable file is treated as a mismatch. The comparison is exact, so even a difference in
  // letter case refuses the picture.
  if (!FileMd5Hex(path, digest) || digest != expectedMd5) {
    std::remove(path.c_str());
    m_lastError = "picture " + name + " does not have the listed digest";
    TraceLine() << m_lastError << "\n";
    return false;
  }
  return true;
}

bool ImageDownloader::DownloadPicture(const std::string& name, const std::string& expectedMd5) {
  const bool ok = Fetch(name, expectedMd5);
  TraceLine() << (ok ? "\nOK\n" : "\nERROR\n");
  return ok;
}

}  // namespace voltrane
