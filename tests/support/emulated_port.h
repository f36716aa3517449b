// The program's own port on the in-process emulator: the emulator of a
// scenario on a virtual clock, an EmulatorSerialBus on it and an FtdiPort
// on the bus, as the device layer meets the adapter. While it lives,
// standard output (the trace) is kept in Trace() instead of reaching the
// test's output.
//
// Tests derive their links from it, so the models they add are built on
// m_clock after it. Test thread only.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "device/ftdi_port.h"
#include "emulator/device_emulator.h"
#include "emulator/emulator_serial_bus.h"
#include "emulator/scenario.h"
#include "platform/virtual_clock.h"

namespace voltrane::test {

class EmulatedPort {
 public:
  // The clock starts at `startMs`; the port is made, not opened.
  explicit EmulatedPort(const std::string& scenarioText, std::uint64_t startMs = 1000) : m_clock(startMs) {
    Scenario scenario;
    std::string error;
    EXPECT_TRUE(ParseScenario(scenarioText, scenario, error)) << error;
    m_emulator = std::make_shared<DeviceEmulator>(scenario, m_clock);
    m_bus = std::make_unique<EmulatorSerialBus>(m_emulator);
    m_port = std::make_unique<FtdiPort>(*m_bus);
    m_oldCout = std::cout.rdbuf(m_trace.rdbuf());
  }
  ~EmulatedPort() { std::cout.rdbuf(m_oldCout); }
  EmulatedPort(const EmulatedPort&) = delete;
  EmulatedPort& operator=(const EmulatedPort&) = delete;

  // Opens the adapter and hands its handle to each model (Padrix, Device),
  // as the connection procedure does.
  template <typename... Models>
  void OpenAdapterFor(Models&... models) {
    EXPECT_TRUE(m_port->OpenAdapter()) << m_port->m_errorText;
    ((models.m_handle = m_port->m_handle), ...);
  }

  std::string Trace() const { return m_trace.str(); }
  void ClearTrace() { m_trace.str(""); }

  VirtualClock m_clock;
  std::shared_ptr<DeviceEmulator> m_emulator;
  std::unique_ptr<EmulatorSerialBus> m_bus;
  std::unique_ptr<FtdiPort> m_port;

 private:
  std::ostringstream m_trace;
  std::streambuf* m_oldCout = nullptr;
};

}  // namespace voltrane::test
