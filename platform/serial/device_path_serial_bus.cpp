/*
 * Presents one fixed path as a bus with a single device under the adapter's description.
 */
#include "platform/serial/device_path_serial_bus.h"

#include <sys/stat.h>

#include <utility>

namespace voltrane {

DevicePathSerialBus::DevicePathSerialBus(std::string path) : m_path(std::move(path)) {}

int DevicePathSerialBus::ListDevices(std::vector<SerialDeviceInfo>& devices) {
  devices.clear();
  struct stat st {};
  // A missing path gives an empty list and still kBusOk.
  if (::stat(m_path.c_str(), &st) == 0) devices.push_back({kAdapterDescription, false});
  return kBusOk;
}

int DevicePathSerialBus::OpenByDescription(const std::string& description) {
  // The old port is closed even when the description then does not match.
  m_port.Close();
  if (description != kAdapterDescription) {
    m_error = "No device \"" + description + "\" at " + m_path;
    return kBusDeviceNotFound;
  }
  return Keep(m_port.Open(m_path));
}

}  // namespace voltrane
