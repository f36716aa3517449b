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

#include "platform/serial/termios_serial_bus.h"

namespace voltrane {

class LinuxUsbSerialBus : public TermiosSerialBus {
 public:
  explicit LinuxUsbSerialBus(std::string sysfsRoot = "/sys", std::string devRoot = "/dev");

  int ListDevices(std::vector<SerialDeviceInfo>& devices) override;
  int OpenByDescription(const std::string& description) override;

  // One USB serial port found under sysfs: its tty name and product text.
  struct Found {
    std::string ttyName;      // "ttyUSB0"
    std::string description;  // e.g. kAdapterDescription, empty when unreadable
  };
  // The USB serial ports present now, sorted by tty name (ttyUSB2 before ttyUSB10).
  std::vector<Found> Scan() const;

 private:
  std::string m_sysfsRoot;
  std::string m_devRoot;
};

}  // namespace voltrane
