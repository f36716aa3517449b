/*
 * Passes each bus call straight to the one port and hands its status back unchanged. Calls that
 * set up the line or move data go through Keep, which picks up the port's error text on failure.
 */
#include "platform/serial/termios_serial_bus.h"

namespace voltrane {

int TermiosSerialBus::Keep(int status) {
  // A success does not clear m_error, so the text of an earlier failure stays readable after later
  // calls succeed.
  if (status != kBusOk) m_error = m_port.LastError();
  return status;
}

int TermiosSerialBus::SetBaudRate(std::uint32_t baud) { return Keep(m_port.SetBaudRate(baud)); }

int TermiosSerialBus::SetDataCharacteristics(int dataBits, int stopBits, int parity) {
  return Keep(m_port.SetDataCharacteristics(dataBits, stopBits, parity));
}

int TermiosSerialBus::SetTimeouts(std::uint32_t readMs, std::uint32_t writeMs) {
  return Keep(m_port.SetTimeouts(readMs, writeMs));
}

int TermiosSerialBus::Purge() { return Keep(m_port.Purge()); }

int TermiosSerialBus::Write(const std::uint8_t* data, std::size_t size, std::size_t& written) {
  return Keep(m_port.Write(data, size, written));
}

int TermiosSerialBus::Read(std::uint8_t* data, std::size_t size, std::size_t& got) {
  return Keep(m_port.Read(data, size, got));
}

int TermiosSerialBus::Close() { return m_port.Close(); }

bool TermiosSerialBus::IsOpen() const { return m_port.IsOpen(); }

std::string TermiosSerialBus::LastError() const { return m_error; }

}  // namespace voltrane
