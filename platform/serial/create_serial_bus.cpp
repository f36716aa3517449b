/*
 * Maps the port setting to a bus object; nothing is opened here, and nullptr comes back only for
 * the emulator names.
 */
#include "platform/serial/create_serial_bus.h"

#include "platform/serial/device_path_serial_bus.h"
#include "platform/serial/linux_usb_serial_bus.h"

namespace voltrane {

bool IsEmulatorPortSetting(const std::string& portSetting) {
  // rfind from position 0 tests only the start: "emulator:x" matches, "emulators" does not.
  return portSetting == "emulator" || portSetting.rfind("emulator:", 0) == 0;
}

std::unique_ptr<SerialBus> CreateSerialBus(const std::string& portSetting, std::string* error) {
  if (error) error->clear();
  if (portSetting.empty()) return std::make_unique<LinuxUsbSerialBus>();
  if (IsEmulatorPortSetting(portSetting)) {
    if (error) {
      *error = "The port setting \"" + portSetting +
               "\" names the built-in device emulator, which the program creates itself";
    }
    return nullptr;
  }
  return std::make_unique<DevicePathSerialBus>(portSetting);
}

}  // namespace voltrane
