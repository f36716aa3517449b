// The connection procedure as the worker runs it, against the in-process
// emulator on one virtual clock: the emulator plays the adapter and the unit
// of a scenario, the procedure's notifications are recorded, and each call
// of Step() is followed by the wait it asks for (the virtual time jumps to
// its deadline), so a whole connection or update runs in milliseconds.
//
// Use: ProcedureHarness h("v3,advanced,0.4");
//      ASSERT_TRUE(h.RunUntilState(E_ConnectionProcedure_Device_Connected_With_Software));
// The trace is kept (Trace()) instead of reaching the test's output.
//
// Test thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "connection/connection_procedure.h"
#include "core/update_entry.h"
#include "device/adapter_command.h"
#include "device/device.h"
#include "device/device_command.h"
#include "device/ftdi_port.h"
#include "device/padrix.h"
#include "emulator/device_emulator.h"
#include "platform/virtual_clock.h"
#include "tests/support/emulated_port.h"
#include "tests/worker/recording_sink.h"
#include "worker/update_selection_queue.h"
#include "worker/worker_notifier.h"

namespace voltrane::testing {

class ProcedureHarness : private test::EmulatedPort {
 public:
  explicit ProcedureHarness(const std::string& scenarioText = "v3,advanced,0.4") : EmulatedPort(scenarioText) {
    ProcedureLinks links{*m_port,
                         m_padrix,
                         m_device,
                         m_notifier,
                         m_selection,
                         m_clock,
                         m_updateList,
                         "https://updates.test/VLT2/",
                         [this](const std::string& url, std::vector<std::uint8_t>& bytes) {
                           m_downloads.push_back(url);
                           const auto it = m_files.find(url);
                           if (it == m_files.end()) {
                             bytes.clear();
                             return false;
                           }
                           bytes = it->second;
                           return true;
                         },
                         nullptr};
    m_procedure = std::make_unique<ConnectionProcedure>(std::move(links));
  }
  ProcedureHarness(const ProcedureHarness&) = delete;
  ProcedureHarness& operator=(const ProcedureHarness&) = delete;

  // Shortcuts for tests of one group while the states before it are taken
  // as given: the adapter opened and identified as states 3 to 5 leave it
  // (next state 12, which powers the unit), or additionally the unit
  // powered, identified and read as states 10 to 30 leave it (next state
  // 18). Each returns false when the emulator did not answer.
  bool AttachAdapter() {
    if (!m_port->ListAdapters() || !m_port->OpenAdapter()) return false;
    m_padrix.m_handle = m_port->m_handle;
    m_device.m_handle = m_port->m_handle;
    if (m_padrix.ExecuteAdapterCommand(ADP_GET_VERSION) != 0) return false;
    if (m_padrix.ExecuteAdapterCommand(ADP_GET_PCB_DATA) != 0) return false;
    if (m_padrix.ExecuteAdapterCommand(ADP_GET_SERIAL) != 0) return false;
    m_padrix.m_connectionState = m_padrix.m_firmwareState == 1 ? 0 : 1;
    Context().Next(E_ConnectionProcedure_Device_Reset);
    return true;
  }
  bool AttachUnit() {
    if (!AttachAdapter()) return false;
    m_padrix.m_powerOn = 1;
    if (m_padrix.ExecuteAdapterCommand(ADP_SET_POWER) != 0) return false;
    m_clock.Advance(100);
    for (int command : {DEV_GET_VERSION, DEV_GET_SERIAL, DEV_GET_PCB_DATA, DEV_READ_EEPROM_PART1,
                        DEV_READ_EEPROM_PART2, DEV_READ_EEPROM_PART3, DEV_READ_EEPROM_PART4}) {
      if (m_device.ExecuteDeviceCommand(command) != 0) return false;
    }
    if (m_device.IsV3FromVersion03() && m_device.ExecuteDeviceCommand(DEV_READ_EEPROM_PART5) != 0) return false;
    if (m_device.ExecuteDeviceCommand(DEV_GET_ADC) != 0) return false;
    m_device.m_connectionState = 0;
    Context().Next(E_ConnectionProcedure_Device_Connected);
    m_emulator->ClearLog();
    return true;
  }

  // One step, then the virtual time moves on by the wait it asked for.
  void Step() {
    const std::uint32_t due = m_procedure->Step();
    ++m_steps;
    if (due > 0 && due != 0xffffffffu) m_clock.Advance(due);
  }

  // Steps until `done` answers true, at most `maxSteps` steps.
  bool RunUntil(const std::function<bool()>& done, int maxSteps = 5000) {
    for (int i = 0; i < maxSteps; ++i) {
      if (done()) return true;
      Step();
    }
    return done();
  }
  bool RunUntilState(int state, int maxSteps = 5000) {
    return RunUntil([&] { return m_procedure->State() == state; }, maxSteps);
  }
  // Steps for `ms` of virtual time (at least one step).
  void RunFor(std::uint64_t ms) {
    const std::uint64_t end = m_clock.NowMs() + ms;
    do Step();
    while (m_clock.NowMs() < end);
  }

  // The states entered so far, in order, read from the trace (one entry
  // per state step; the wait state 1 writes none).
  std::vector<std::string> TracedStates() const {
    std::vector<std::string> out;
    std::istringstream lines(Trace());
    std::string line;
    while (std::getline(lines, line)) {
      if (line.rfind("E_ConnectionProcedure_", 0) == 0) out.push_back(line);
    }
    return out;
  }
  using EmulatedPort::ClearTrace;
  using EmulatedPort::Trace;

  // A file the download seam serves at `url`.
  void Serve(const std::string& url, std::vector<std::uint8_t> bytes) { m_files[url] = std::move(bytes); }
  const std::vector<std::string>& Downloads() const { return m_downloads; }

  VirtualClock& Clock() { return m_clock; }
  DeviceEmulator& Emulator() { return *m_emulator; }
  FtdiPort& Port() { return *m_port; }
  Padrix& Adapter() { return m_padrix; }
  Device& Unit() { return m_device; }
  RecordingSink& Sink() { return m_sink; }
  WorkerNotifier& Notifier() { return m_notifier; }
  std::vector<UpdateEntry>& UpdateList() { return m_updateList; }
  ConnectionProcedure& Procedure() { return *m_procedure; }
  ProcedureContext& Context() { return m_procedure->Context(); }
  int Steps() const { return m_steps; }

 private:
  Padrix m_padrix{m_clock};
  Device m_device{m_clock};
  RecordingSink m_sink;
  WorkerNotifier m_notifier{m_sink};
  UpdateSelectionQueue m_selection{m_notifier, m_device, m_padrix};
  std::vector<UpdateEntry> m_updateList;
  std::map<std::string, std::vector<std::uint8_t>> m_files;
  std::vector<std::string> m_downloads;
  std::unique_ptr<ConnectionProcedure> m_procedure;
  int m_steps = 0;
};

}  // namespace voltrane::testing
