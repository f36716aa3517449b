// A serial device node opened through termios: raw 8-bit line, no flow
// control, reads that return as soon as bytes are there. Shared by the USB
// adapter bus and the device-path bus; termios stays inside the source.
//
// Not thread-safe: one thread (the worker) uses a port at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace voltrane {

class TermiosPort {
 public:
  TermiosPort() = default;
  ~TermiosPort();
  TermiosPort(const TermiosPort&) = delete;
  TermiosPort& operator=(const TermiosPort&) = delete;

  // Opens the node and sets 57600 baud, 8N1, raw, no flow control. Returns a
  // BusStatus value; LastError() says why on failure.
  int Open(const std::string& path);
  int SetBaudRate(std::uint32_t baud);
  int SetDataCharacteristics(int dataBits, int stopBits, int parity);
  int SetTimeouts(std::uint32_t readMs, std::uint32_t writeMs);
  int Purge();
  int Write(const std::uint8_t* data, std::size_t size, std::size_t& written);
  int Read(std::uint8_t* data, std::size_t size, std::size_t& got);
  int Close();
  bool IsOpen() const { return m_fd >= 0; }
  const std::string& LastError() const { return m_error; }
  const std::string& Path() const { return m_path; }

 private:
  int Fail(int status, const std::string& text);
  int NotOpen();

  int m_fd = -1;
  std::string m_path;
  std::uint32_t m_readTimeoutMs = 5;
  std::uint32_t m_writeTimeoutMs = 500;
  std::string m_error;
};

// The user-facing reason why opening `path` failed with `errnoValue`
// (e.g. names the group that owns the node for a permission error).
std::string DescribeOpenError(const std::string& path, int errnoValue);

}  // namespace voltrane
