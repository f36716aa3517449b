#include "platform/serial/device_path_serial_bus.h"

#include <sys/stat.h>

#include <utility>

namespace voltrane {

DevicePathSerialBus::DevicePathSerialBus(std::string path) : path_(std::move(path)) {}

int DevicePathSerialBus::Keep(int status) {
  if (status != kBusOk) error_ = port_.LastError();
  return status;
}

int DevicePathSerialBus::ListDevices(std::vector<SerialDeviceInfo>& devices) {
  devices.clear();
  struct stat st {};
  if (::stat(path_.c_str(), &st) == 0) devices.push_back({kAdapterDescription, false});
  return kBusOk;
}

int DevicePathSerialBus::OpenByDescription(const std::string& description) {
  port_.Close();
  if (description != kAdapterDescription) {
    error_ = "No device \"" + description + "\" at " + path_;
    return kBusDeviceNotFound;
  }
  return Keep(port_.Open(path_));
}

int DevicePathSerialBus::SetBaudRate(std::uint32_t baud) { return Keep(port_.SetBaudRate(baud)); }

int DevicePathSerialBus::SetDataCharacteristics(int dataBits, int stopBits, int parity) {
  return Keep(port_.SetDataCharacteristics(dataBits, stopBits, parity));
}

int DevicePathSerialBus::SetTimeouts(std::uint32_t readMs, std::uint32_t writeMs) {
  return Keep(port_.SetTimeouts(readMs, writeMs));
}

int DevicePathSerialBus::Purge() { return Keep(port_.Purge()); }

int DevicePathSerialBus::Write(const std::uint8_t* data, std::size_t size, std::size_t& written) {
  return Keep(port_.Write(data, size, written));
}

int DevicePathSerialBus::Read(std::uint8_t* data, std::size_t size, std::size_t& got) {
  return Keep(port_.Read(data, size, got));
}

int DevicePathSerialBus::Close() { return port_.Close(); }

bool DevicePathSerialBus::IsOpen() const { return port_.IsOpen(); }

std::string DevicePathSerialBus::LastError() const { return error_; }

}  // namespace voltrane
