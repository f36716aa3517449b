// One short HTTPS download into memory: the update list and the firmware
// files. Make one object per transfer on the thread that needs the file
// (the worker); it blocks that thread until the transfer ends, by default at
// most 4 s to connect and 6 s in all, or until StopTransfers(). Not
// copyable; not shared between threads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "online/http_transfer.h"

namespace voltrane {

class HttpDownloader {
 public:
  // Connect 4 s, whole transfer 6 s, bodies up to 16 MiB; no CaBundle
  // setting.
  static TransferLimits DefaultLimits();

  HttpDownloader();
  explicit HttpDownloader(const TransferLimits& limits);
  HttpDownloader(const HttpDownloader&) = delete;
  HttpDownloader& operator=(const HttpDownloader&) = delete;

  // Fetches `url` into Data(), replacing what an earlier call left. True
  // only for a complete 2xx answer; on false the reason is in LastError()
  // and written, with a line break, to the trace, and Data() is empty.
  bool Download(const std::string& url);

  const std::vector<std::uint8_t>& Data() const { return m_data; }
  const std::string& LastError() const { return m_lastError; }
  long LastHttpStatus() const { return m_lastStatus; }

 private:
  TransferLimits m_limits;
  std::vector<std::uint8_t> m_data;
  std::string m_lastError;
  long m_lastStatus = 0;
};

}  // namespace voltrane
