/*
 * Adapts the SerialBus calls to a DeviceEmulator that may be shared with others. This side keeps
 * only the handle: whether it is open, the generation number Open gave it, the line settings and
 * the read time-out. The settings, purge, write and read calls go through CheckHandle first, so a
 * closed port and a vanished device give different codes. Any change to the line sends all its
 * settings again, and Fail keeps the text for LastError.
 */
#include "emulator/emulator_serial_bus.h"

#include <utility>

namespace voltrane {

EmulatorSerialBus::EmulatorSerialBus(std::shared_ptr<DeviceEmulator> emulator) : m_emulator(std::move(emulator)) {}

// The emulator is shared and can outlive this bus, so a handle still open is given back here.
EmulatorSerialBus::~EmulatorSerialBus() {
  if (m_open) m_emulator->Close(m_generation);
}

int EmulatorSerialBus::Fail(int status, const std::string& text) {
  m_lastError = text;
  return status;
}

// The open flag is tested first because the generation number means something only while it is
// set. A disconnect does not clear the flag; that takes a Close.
int EmulatorSerialBus::CheckHandle() {
  if (!m_open) return Fail(kBusInvalidHandle, "the port is not open");
  if (!m_emulator->HandleValid(m_generation)) return Fail(kBusIoError, "the device has been disconnected");
  return kBusOk;
}

void EmulatorSerialBus::PushLine() { m_emulator->SetLine(m_baud, m_dataBits, m_stopBits, m_parity); }

int EmulatorSerialBus::ListDevices(std::vector<SerialDeviceInfo>& devices) {
  devices.clear();
  for (const DeviceEmulator::ListedDevice& d : m_emulator->ListDevices()) {
    devices.push_back(SerialDeviceInfo{d.description, d.open});
  }
  return kBusOk;
}

int EmulatorSerialBus::OpenByDescription(const std::string& description) {
  // The old handle is given up before the new name is looked at, so a failed reopen leaves the bus
  // closed.
  if (m_open) Close();
  // A device that is listed but not played gives kBusDeviceNotOpened, an unknown name
  // kBusDeviceNotFound.
  if (description != kEmulatedAdapterDescription) {
    for (const DeviceEmulator::ListedDevice& d : m_emulator->ListDevices()) {
      if (d.description == description) return Fail(kBusDeviceNotOpened, "the emulator plays only the adapter");
    }
    return Fail(kBusDeviceNotFound, "no device \"" + description + "\"");
  }
  const std::optional<std::uint64_t> generation = m_emulator->Open();
  // An empty result has two causes, an adapter that is in use or one that is unplugged; Plugged
  // tells them apart.
  if (!generation) {
    if (m_emulator->Plugged()) return Fail(kBusDeviceNotOpened, "the device is already open");
    return Fail(kBusDeviceNotFound, "no device \"" + description + "\"");
  }
  m_open = true;
  m_generation = *generation;
  m_baud = 9600;
  PushLine();
  m_lastError.clear();
  return kBusOk;
}

int EmulatorSerialBus::SetBaudRate(std::uint32_t baud) {
  if (const int s = CheckHandle(); s != kBusOk) return s;
  if (baud == 0) return Fail(kBusInvalidParameter, "invalid baud rate");
  m_baud = baud;
  PushLine();
  return kBusOk;
}

int EmulatorSerialBus::SetDataCharacteristics(int dataBits, int stopBits, int parity) {
  if (const int s = CheckHandle(); s != kBusOk) return s;
  // All three values are checked before any is stored, so a refused call leaves the line as it
  // was. Parity is a code from 0 to 2.
  if ((dataBits != 7 && dataBits != 8) || (stopBits != 1 && stopBits != 2) || parity < 0 || parity > 2) {
    return Fail(kBusInvalidParameter, "invalid data characteristics");
  }
  m_dataBits = dataBits;
  m_stopBits = stopBits;
  m_parity = parity;
  PushLine();
  return kBusOk;
}

// The write time-out is ignored, since Write hands over all the bytes in one call and reports the
// full size.
int EmulatorSerialBus::SetTimeouts(std::uint32_t readMs, std::uint32_t /*writeMs*/) {
  if (const int s = CheckHandle(); s != kBusOk) return s;
  m_readTimeoutMs = readMs;
  return kBusOk;
}

int EmulatorSerialBus::Purge() {
  if (const int s = CheckHandle(); s != kBusOk) return s;
  m_emulator->DiscardDue();
  return kBusOk;
}

int EmulatorSerialBus::Write(const std::uint8_t* data, std::size_t size, std::size_t& written) {
  written = 0;
  if (const int s = CheckHandle(); s != kBusOk) return s;
  m_emulator->HostWrite(data, size);
  written = size;
  return kBusOk;
}

int EmulatorSerialBus::Read(std::uint8_t* data, std::size_t size, std::size_t& got) {
  got = 0;
  if (const int s = CheckHandle(); s != kBusOk) return s;
  got = m_emulator->WaitAndTake(data, size, m_readTimeoutMs, m_generation);
  // Zero bytes on a valid handle is an ordinary time-out and returns kBusOk. Bytes that were taken
  // are delivered even if the device has vanished meanwhile; the next call then reports the loss.
  if (got == 0 && !m_emulator->HandleValid(m_generation)) return Fail(kBusIoError, "the device has been disconnected");
  return kBusOk;
}

// Closing a port that is not open is harmless and also returns kBusOk.
int EmulatorSerialBus::Close() {
  if (m_open) m_emulator->Close(m_generation);
  m_open = false;
  return kBusOk;
}

std::unique_ptr<EmulatorSerialBus> CreateEmulatorSerialBus(const std::string& scenario_text, Clock& clock,
                                                           std::string& error) {
  Scenario scenario;
  if (!ParseScenario(scenario_text, scenario, error)) return nullptr;
  return std::make_unique<EmulatorSerialBus>(std::make_shared<DeviceEmulator>(scenario, clock));
}

}  // namespace voltrane
