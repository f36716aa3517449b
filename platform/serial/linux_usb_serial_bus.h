// The real adapter: a USB serial bridge driven by the kernel's ftdi_sio
// driver, found by its USB product description under sysfs and opened as
// /dev/ttyUSBn through termios.
//
// The sysfs and /dev roots are constructor parameters so that tests can fake
// both trees. The "open" flag of a listed device is always false: Linux has
// no way to tell whether another process holds a tty open.
#pragma once

#include <string>
#include <vector>

#include "platform/serial/serial_bus.h"
#include "platform/serial/termios_port.h"

namespace voltrane {

class LinuxUsbSerialBus : public SerialBus {
 public:
  explicit LinuxUsbSerialBus(std::string sysfsRoot = "/sys", std::string devRoot = "/dev");

  int ListDevices(std::vector<SerialDeviceInfo>& devices) override;
  int OpenByDescription(const std::string& description) override;
  int SetBaudRate(std::uint32_t baud) override;
  int SetDataCharacteristics(int dataBits, int stopBits, int parity) override;
  int SetTimeouts(std::uint32_t readMs, std::uint32_t writeMs) override;
  int Purge() override;
  int Write(const std::uint8_t* data, std::size_t size, std::size_t& written) override;
  int Read(std::uint8_t* data, std::size_t size, std::size_t& got) override;
  int Close() override;
  bool IsOpen() const override;
  std::string LastError() const override;

  // One USB serial port found under sysfs: its tty name and product text.
  struct Found {
    std::string ttyName;      // "ttyUSB0"
    std::string description;  // "FT230X Basic UART", empty when unreadable
  };
  // The USB serial ports present now, sorted by tty name (ttyUSB2 before ttyUSB10).
  std::vector<Found> Scan() const;

 private:
  std::string sysfsRoot_;
  std::string devRoot_;
  TermiosPort port_;
  std::string error_;
};

}  // namespace voltrane
