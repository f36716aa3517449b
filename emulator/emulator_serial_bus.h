// The in-process serial bus that talks to a DeviceEmulator: what the program
// uses for VOLTRANE_PORT=emulator[:<scenario>] and what tests use to reach
// the emulated adapter through the real serial layer.
//
// ListDevices lists "FT230X Basic UART" while the adapter is plugged in.
// Read returns the bytes the emulator has produced by the current time; when
// none are due it waits up to the read time-out (on a VirtualClock it
// advances the clock instead, to the next reply byte or to the end of the
// time-out). A read time-out of 0 returns at once. The line starts at 9600
// baud as a freshly opened bridge does: frames sent before it is set to
// 57600 8N1 reach the device garbled and get no reply. After an unplug every
// call on the open handle fails with kBusIoError until Close.
// One thread uses a bus at a time; the emulator itself is thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "emulator/device_emulator.h"
#include "platform/clock.h"
#include "platform/serial/serial_bus.h"

namespace voltrane {

class EmulatorSerialBus : public SerialBus {
 public:
  explicit EmulatorSerialBus(std::shared_ptr<DeviceEmulator> emulator);
  ~EmulatorSerialBus() override;

  DeviceEmulator& Emulator() { return *m_emulator; }
  std::shared_ptr<DeviceEmulator> SharedEmulator() const { return m_emulator; }

  int ListDevices(std::vector<SerialDeviceInfo>& devices) override;
  int OpenByDescription(const std::string& description) override;
  int SetBaudRate(std::uint32_t baud) override;
  int SetDataCharacteristics(int dataBits, int stopBits, int parity) override;
  int SetTimeouts(std::uint32_t readMs, std::uint32_t writeMs) override;
  int Purge() override;
  int Write(const std::uint8_t* data, std::size_t size, std::size_t& written) override;
  int Read(std::uint8_t* data, std::size_t size, std::size_t& got) override;
  int Close() override;
  bool IsOpen() const override { return m_open; }
  std::string LastError() const override { return m_lastError; }

 private:
  int CheckHandle();
  int Fail(int status, const std::string& text);
  void PushLine();

  std::shared_ptr<DeviceEmulator> m_emulator;
  bool m_open = false;
  std::uint64_t m_generation = 0;
  std::uint32_t m_baud = 9600;
  int m_dataBits = 8;
  int m_stopBits = 1;
  int m_parity = 0;
  std::uint32_t m_readTimeoutMs = 0;
  std::string m_lastError;
};

// A bus with an emulator of its own, built from a scenario text (see
// scenario.h), e.g. the part after "emulator:" of VOLTRANE_PORT. Returns
// null with a message in `error` when the text does not parse.
std::unique_ptr<EmulatorSerialBus> CreateEmulatorSerialBus(const std::string& scenario_text, Clock& clock,
                                                           std::string& error);

}  // namespace voltrane
