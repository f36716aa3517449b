// The part of a serial bus that a termios device node serves the same way
// whichever bus found it: line settings, time-outs, purge, write, read and
// close pass to one TermiosPort, and a failure's text becomes LastError().
// The buses differ only in how they list devices and which node
// OpenByDescription opens.
//
// Not thread-safe, like every SerialBus: one thread uses it at a time.
#pragma once

#include <string>

#include "platform/serial/serial_bus.h"
#include "platform/serial/termios_port.h"

namespace voltrane {

class TermiosSerialBus : public SerialBus {
 public:
  int SetBaudRate(std::uint32_t baud) override;
  int SetDataCharacteristics(int dataBits, int stopBits, int parity) override;
  int SetTimeouts(std::uint32_t readMs, std::uint32_t writeMs) override;
  int Purge() override;
  int Write(const std::uint8_t* data, std::size_t size, std::size_t& written) override;
  int Read(std::uint8_t* data, std::size_t size, std::size_t& got) override;
  int Close() override;
  bool IsOpen() const override;
  std::string LastError() const override;

 protected:
  // Returns `status`; a failure takes the port's text as LastError().
  int Keep(int status);

  TermiosPort m_port;
  std::string m_error;
};

}  // namespace voltrane
