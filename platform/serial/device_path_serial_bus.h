// A serial device named by its path (a pty of the device emulator, or a
// particular /dev node), opened through termios. It lists one device with
// the adapter's description while the path exists, so the device layer
// finds it exactly as it finds the real adapter.
#pragma once

#include <string>
#include <vector>

#include "platform/serial/termios_serial_bus.h"

namespace voltrane {

class DevicePathSerialBus : public TermiosSerialBus {
 public:
  explicit DevicePathSerialBus(std::string path);

  int ListDevices(std::vector<SerialDeviceInfo>& devices) override;
  int OpenByDescription(const std::string& description) override;

  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
};

}  // namespace voltrane
