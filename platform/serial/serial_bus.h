// Serial bus seam: the calls the device layer makes on the USB adapter's
// serial bridge. Implementations: the Linux USB serial port (found by its USB
// product description under sysfs, opened through termios), a named device
// path (a pty), and the in-process device emulator.
//
// Every call returns a status: 0 (kBusOk) for success, non-zero for failure,
// with LastError() telling the user what happened. One thread uses a bus at
// a time (the worker); implementations need no locking of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace voltrane {

enum BusStatus : int {
  kBusOk = 0,
  kBusInvalidHandle = 1,   // not open
  kBusDeviceNotFound = 2,  // no device with that description
  kBusDeviceNotOpened = 3, // found but could not be opened (see LastError)
  kBusIoError = 4,         // read or write failed (device gone)
  kBusInvalidParameter = 5,
};

// The USB product description that the adapter's serial bridge reports.
inline constexpr char kAdapterDescription[] = "FT230X Basic UART";

struct SerialDeviceInfo {
  std::string description;  // USB product description, e.g. kAdapterDescription
  bool open = false;        // opened by some process (false where it cannot be known)
};

class SerialBus {
 public:
  virtual ~SerialBus() = default;

  // Lists the serial bridges present now.
  virtual int ListDevices(std::vector<SerialDeviceInfo>& devices) = 0;
  // Opens the first device with exactly this description.
  virtual int OpenByDescription(const std::string& description) = 0;
  virtual int SetBaudRate(std::uint32_t baud) = 0;
  // dataBits 7 or 8, stopBits 1 or 2, parity 0 none, 1 odd, 2 even.
  virtual int SetDataCharacteristics(int dataBits, int stopBits, int parity) = 0;
  // Read and write time-outs in milliseconds.
  virtual int SetTimeouts(std::uint32_t readMs, std::uint32_t writeMs) = 0;
  // Discards everything received and not yet read, and everything not yet sent.
  virtual int Purge() = 0;
  virtual int Write(const std::uint8_t* data, std::size_t size, std::size_t& written) = 0;
  // Returns as soon as at least one byte has arrived (up to `size`), or with
  // got == 0 once the read time-out has passed without any byte.
  virtual int Read(std::uint8_t* data, std::size_t size, std::size_t& got) = 0;
  virtual int Close() = 0;
  virtual bool IsOpen() const = 0;
  // What went wrong in the last failed call, in words for the user.
  virtual std::string LastError() const = 0;
};

}  // namespace voltrane
