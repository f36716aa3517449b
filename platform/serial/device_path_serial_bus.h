// A serial device named by its path (a pty of the device emulator, or a
// particular /dev node), opened through termios. It lists one device with
// the adapter's description while the path exists, so the device layer
// finds it exactly as it finds the real adapter.
#pragma once

#include <string>
#include <vector>

#include "platform/serial/serial_bus.h"
#include "platform/serial/termios_port.h"

namespace voltrane {

// The description the adapter's USB bridge reports.
inline constexpr const char* kAdapterDescription = "FT230X Basic UART";

class DevicePathSerialBus : public SerialBus {
 public:
  explicit DevicePathSerialBus(std::string path);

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

  const std::string& Path() const { return path_; }

 private:
  int Keep(int status);

  std::string path_;
  TermiosPort port_;
  std::string error_;
};

}  // namespace voltrane
