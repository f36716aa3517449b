// One HTTPS request with the program's fixed security rules: https only,
// peer and host name always verified against CaBundlePath(limits.caBundle)
// (CurlHandle), no redirects, no signals. StopTransfers() ends a request
// promptly and makes a later one fail at once (result.stopped). A GET counts as successful only with a 2xx
// answer; the body of any other answer never reaches the caller's writer.
// Each call makes and releases its own libcurl handle, so calls on
// different threads do not interfere; a call blocks its thread until the
// transfer ends.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace voltrane {

// Bounds of one transfer, a zero value leaving that bound off, and the CA
// file it verifies against.
struct TransferLimits {
  std::chrono::milliseconds connectTimeout{0};
  std::chrono::milliseconds totalTimeout{0};
  // The transfer fails when it moves fewer than lowSpeedBytesPerSecond
  // bytes per second for lowSpeedTime.
  long lowSpeedBytesPerSecond = 0;
  std::chrono::seconds lowSpeedTime{0};
  // Largest body accepted; a longer one fails the transfer.
  std::uint64_t maxBytes = 0;
  // The "CaBundle" installation setting (see CaBundlePath): "" for the
  // program data's curl-ca-bundle.crt, else the system's store.
  std::string caBundle;
};

struct TransferResult {
  bool ok = false;
  long httpStatus = 0;   // 0 when no answer arrived
  bool aborted = false;  // stopped by the progress function or by StopTransfers()
  bool stopped = false;  // StopTransfers() ended it or kept it from starting
  bool storageFailed = false;  // the body could not be stored (writer, file)
  std::string error;     // one line for the trace; empty when ok
};

class HttpTransfer {
 public:
  // Receives the body in pieces; false stops the transfer (a write error).
  using WriteFn = std::function<bool(const std::uint8_t* data, std::size_t size)>;
  // Called repeatedly on the transferring thread with the bytes received so
  // far and the announced total (0 while none is known); false aborts.
  using ProgressFn = std::function<bool(std::int64_t received, std::int64_t total)>;

  static TransferResult Get(const std::string& url, const TransferLimits& limits,
                            const WriteFn& write, const ProgressFn& progress = {});

  // POST of `body` as form data (application/x-www-form-urlencoded). The
  // answer is read and dropped; ok means the exchange completed, whatever
  // the status (httpStatus tells it).
  static TransferResult Post(const std::string& url, const std::string& body,
                             const TransferLimits& limits);
};

}  // namespace voltrane
