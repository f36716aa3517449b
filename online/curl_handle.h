// The libcurl easy handle of every transfer the program makes, carrying
// the transport security no caller may weaken: only the protocols the
// caller names, peer and host name always verified against the CA file of
// CaBundlePath(), no signals. It also carries the process-wide stop: once
// StopTransfers() is called, a running transfer ends at its next progress
// report (libcurl makes one at least about once a second, also while the
// peer stays silent) and a transfer that has not started yet does not
// start; both fail with CURLE_ABORTED_BY_CALLBACK (a transfer given a
// grace after the stop: once that has passed). libcurl's own types stay
// out of this header.
//
// One thread at a time uses a handle; every transfer makes its own, so
// transfers on different threads do not interfere. The stop switch may be
// used from any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace voltrane {

// The CA file the transfers verify against: `configured` (the "CaBundle"
// installation setting) when it is not empty, else curl-ca-bundle.crt in
// the program data folder when that file exists, else "" (the system's
// store).
std::string CaBundlePath(const std::string& configured);

// Any thread. StopTransfers ends every running transfer promptly and makes
// every later one fail at once, until ResumeTransfers (for tests; the
// program stops them only when it closes). The grace of a transfer that
// goes on after the stop counts from the first StopTransfers after the
// last ResumeTransfers.
void StopTransfers();
void ResumeTransfers();
bool TransfersStopped();
// Any thread: how long ago that first StopTransfers was, the time the grace
// of a transfer that goes on after the stop counts from; zero while the
// transfers are not stopped.
std::chrono::milliseconds TimeSinceTransfersStopped();

class CurlHandle {
 public:
  // Called on the transferring thread from libcurl's progress reports with
  // the bytes received so far and the announced total (0 while none is
  // known); false aborts the transfer.
  using ProgressFn = std::function<bool(std::int64_t received, std::int64_t total)>;

  // Makes the handle (libcurl's global set-up runs once in the process)
  // and sets the security options; `protocols` is libcurl's list of the
  // allowed ones, e.g. "https" or "smtp,smtps"; `caBundle` is the
  // "CaBundle" installation setting (see CaBundlePath).
  CurlHandle(const char* protocols, const std::string& caBundle);
  ~CurlHandle();
  CurlHandle(const CurlHandle&) = delete;
  CurlHandle& operator=(const CurlHandle&) = delete;

  // False when libcurl could not make the handle.
  bool Created() const { return m_handle != nullptr; }
  // False when the handle is missing or libcurl refused a security option;
  // such a handle must not transfer anything.
  bool Secured() const { return m_secured; }

  // Connect and total time-outs; a zero value leaves that bound off. False
  // when libcurl refuses one.
  bool SetTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds total);

  // The caller's own progress function, asked after the stop switch.
  void SetProgress(ProgressFn progress) { m_progress = std::move(progress); }

  // A transfer that the program lets go on for a while when it closes (the
  // report mail the user sent): the stop switch ends it only once `grace`
  // has passed since StopTransfers() or its total time-out since Perform
  // began, whichever comes first, the closing of its connection included;
  // it keeps it from starting only when that grace has passed already.
  // Zero (the default): the stop ends it at once, as every other transfer.
  void SetGraceAfterStop(std::chrono::milliseconds grace) { m_graceAfterStop = grace; }

  // Runs the transfer (curl_easy_perform) and returns libcurl's code;
  // CURLE_ABORTED_BY_CALLBACK without any network use when the transfers
  // are stopped already. The progress options belong to the handle: a
  // caller must not replace them.
  int Perform();
  // After Perform: whether the stop switch (not the caller's progress
  // function) ended or prevented the transfer.
  bool Stopped() const { return m_stopped; }

  // libcurl's CURL*, for the caller's own options.
  void* Get() const { return m_handle; }

 private:
  // Whether the stop switch ends this transfer now.
  bool EndedByStop() const;

  void* m_handle = nullptr;
  bool m_secured = false;
  bool m_stopped = false;
  std::chrono::milliseconds m_graceAfterStop{0};
  std::chrono::milliseconds m_totalTimeout{0};
  std::chrono::steady_clock::time_point m_started;
  ProgressFn m_progress;
};

}  // namespace voltrane
