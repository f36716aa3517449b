#include "online/http_downloader.h"
#include "platform/trace.h"


namespace voltrane {

TransferLimits HttpDownloader::DefaultLimits() {
  TransferLimits limits;
  limits.connectTimeout = std::chrono::seconds(4);
  limits.totalTimeout = std::chrono::seconds(6);
  // Firmware images and the list are small; a larger answer is not ours.
  limits.maxBytes = 16u * 1024u * 1024u;
  return limits;
}

HttpDownloader::HttpDownloader() : m_limits(DefaultLimits()) {}

HttpDownloader::HttpDownloader(const TransferLimits& limits) : m_limits(limits) {}

bool HttpDownloader::Download(const std::string& url) {
  m_data.clear();
  const TransferResult result =
      HttpTransfer::Get(url, m_limits, [this](const std::uint8_t* data, std::size_t size) {
        m_data.insert(m_data.end(), data, data + size);
        return true;
      });
  m_lastStatus = result.httpStatus;
  m_lastError = result.error;
  if (!result.ok) {
    // Part of a body is worth nothing to the callers; do not let them see it.
    m_data.clear();
    TraceLine() << result.error << "\n";
  }
  return result.ok;
}

}  // namespace voltrane
