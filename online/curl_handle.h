// The libcurl easy handle of every transfer the program makes, carrying
// the transport security no caller may weaken: only the protocols the
// caller names, peer and host name always verified against CaBundlePath(),
// no signals. libcurl's own types stay out of this header.
//
// One thread at a time uses a handle; every transfer makes its own, so
// transfers on different threads do not interfere.
#pragma once

#include <chrono>
#include <string>

namespace voltrane {

// The CA file the transfers verify against: the "CaBundle" installation
// setting when set, else curl-ca-bundle.crt in the program data folder when
// that file exists, else "" (the system's store).
std::string CaBundlePath();

class CurlHandle {
 public:
  // Makes the handle (libcurl's global set-up runs once in the process)
  // and sets the security options; `protocols` is libcurl's list of the
  // allowed ones, e.g. "https" or "smtp,smtps".
  explicit CurlHandle(const char* protocols);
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

  // libcurl's CURL*, for the caller's own options and the transfer.
  void* Get() const { return m_handle; }

 private:
  void* m_handle = nullptr;
  bool m_secured = false;
};

}  // namespace voltrane
