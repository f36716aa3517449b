/*
 * Times the connection procedure against an emulated device on the real clock and sets each time
 * beside a computed floor. A Rig wires the emulator, port and models to one procedure and steps it
 * until a condition on the sent frames, the trace or the state holds. Each workload builds its own
 * Rig, brings it to the starting point, calls Mark, lets the work run and calls Report, which
 * reads back the frame log and the trace gathered since Mark. The trace is what the procedure
 * writes to std::cout, so that stream is redirected while a Rig lives.
 */
#include "tools/bench/procedure_bench.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "connection/connection_procedure.h"
#include "device/d_task.h"
#include "device/device.h"
#include "device/firmware_pack.h"
#include "device/ftdi_port.h"
#include "device/padrix.h"
#include "device/u_task.h"
#include "emulator/device_emulator.h"
#include "emulator/emulator_serial_bus.h"
#include "emulator/scenario.h"
#include "platform/clock.h"
#include "worker/notification.h"
#include "worker/update_selection_queue.h"
#include "worker/worker_notifier.h"

namespace voltrane {
namespace {

constexpr double kBytesPerSecond = 5760.0;  // 57600 baud, 10 bits a byte

// The steady clock, adding up the protocol's own pauses (the device layer's
// sleeps) so that the floor can count them.
class PauseCountingClock : public Clock {
 public:
  std::uint64_t NowMs() const override { return SteadyClock().NowMs(); }
  std::uint64_t NowUs() const override { return SteadyClock().NowUs(); }
  std::int64_t WallSeconds() const override { return SteadyClock().WallSeconds(); }
  void SleepMs(std::uint32_t ms) override {
    // Adds the pause asked for, not the time really slept, so oversleeping counts against the
    // ratio and not into the floor.
    m_pausedMs += ms;
    SteadyClock().SleepMs(ms);
  }
  std::uint64_t PausedMs() const { return m_pausedMs; }
  void Reset() { m_pausedMs = 0; }

 private:
  std::uint64_t m_pausedMs = 0;
};

class DiscardingSink : public NotificationSink {
 public:
  void Queue(Notification) override {}
};

// The procedure as the worker steps it, on real time against the emulator.
class Rig {
 public:
  explicit Rig(const std::string& scenarioText) {
    Scenario scenario;
    std::string error;
    if (!ParseScenario(scenarioText, scenario, error)) std::fprintf(stderr, "scenario: %s\n", error.c_str());
    m_emulator = std::make_shared<DeviceEmulator>(scenario, SteadyClock());
    m_bus = std::make_unique<EmulatorSerialBus>(m_emulator);
    m_port = std::make_unique<FtdiPort>(*m_bus);
    // Redirected before the procedure exists, so its first output is caught too. Report uses
    // printf, which does not go through this buffer and still reaches the terminal.
    m_oldCout = std::cout.rdbuf(m_trace.rdbuf());
    ProcedureLinks links{*m_port,   m_padrix,   m_device, m_notifier, m_selection,
                         m_clock,   m_updates,  "https://updates.invalid/VLT2/",
                         [](const std::string&, std::vector<std::uint8_t>& bytes) {
                           // Nothing is fetched: the call fails with no bytes, and the update
                           // workloads take their firmware from local files.
                           bytes.clear();
                           return false;
                         },
                         nullptr};
    m_procedure = std::make_unique<ConnectionProcedure>(std::move(links));
  }
  // The body runs before the members are destroyed, so std::cout never points into a dead m_trace.
  ~Rig() { std::cout.rdbuf(m_oldCout); }

  // Steps as the worker does (sleeping for the waits it is told) until
  // `done`, at most `limitSeconds`; false when it ran out of time.
  bool Run(const std::function<bool()>& done, double limitSeconds = 120) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
    while (!done()) {
      // Checked between steps only and after done(), so a condition met by the last step still
      // counts when the time is up.
      if (std::chrono::steady_clock::now() > end) return false;
      const std::uint32_t due = m_procedure->Step();
      // For 0 and for the largest 32-bit value the loop steps again at once; sleeping the latter
      // would take some 49 days. These sleeps bypass m_clock, so they are not counted as pauses.
      if (due > 0 && due != 0xffffffffu) std::this_thread::sleep_for(std::chrono::milliseconds(due));
    }
    return true;
  }

  // Starts a measurement: the log, the trace and the pause count begin anew.
  void Mark() {
    m_emulator->ClearLog();
    m_trace.str("");
    m_clock.Reset();
    // Taken last, so that the clearing is not timed.
    m_start = std::chrono::steady_clock::now();
  }

  bool Sent(const std::string& hex) const {
    for (const LoggedFrame& frame : m_emulator->Log()) {
      if (frame.direction == FrameDirection::kToDevice && Hex(frame.bytes) == hex) return true;
    }
    return false;
  }
  bool Traced(const std::string& text) const { return m_trace.str().find(text) != std::string::npos; }

  void Report(const char* name, int latencyMs) const {
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    std::size_t bytes = 0;
    std::size_t exchanges = 0;
    for (const LoggedFrame& frame : m_emulator->Log()) {
      bytes += frame.bytes.size();
      // Bytes count in both directions, but latency is charged once per frame sent to the device.
      if (frame.direction == FrameDirection::kToDevice) ++exchanges;
    }
    // The procedure's waits, from its trace: "Init_Wait: N".
    double waitsMs = 0;
    std::istringstream lines(m_trace.str());
    std::string line;
    const std::string key = "E_ConnectionProcedure_Init_Wait: ";
    while (std::getline(lines, line)) {
      if (line.rfind(key, 0) == 0) waitsMs += std::stod(line.substr(key.size()));
    }
    // Example: 576 bytes take 0.1 s; waits of 200 ms, pauses of 40 ms and 10 exchanges at 16 ms
    // add 0.4 s. The floor is 0.5 s, and a run of 0.6 s has a ratio of 1.2.
    const double floor = static_cast<double>(bytes) / kBytesPerSecond +
                         (waitsMs + static_cast<double>(m_clock.PausedMs()) +
                          static_cast<double>(exchanges) * latencyMs) / 1000.0;
    std::printf("%-34s latency %2d ms  took %8.3f s  floor %8.3f s  ratio %.3f  (%zu bytes, %zu exchanges, "
                "waits %.0f ms, pauses %llu ms)\n",
                name, latencyMs, took, floor, took / floor, bytes, exchanges, waitsMs,
                static_cast<unsigned long long>(m_clock.PausedMs()));
  }

  Padrix& Adapter() { return m_padrix; }
  Device& Unit() { return m_device; }
  int State() const { return m_procedure->State(); }

  static std::string Hex(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    // Two digits, the space and the ending zero fill it exactly.
    char two[4];
    for (std::uint8_t b : bytes) {
      std::snprintf(two, sizeof two, "%02x ", b);
      out += two;
    }
    if (!out.empty()) out.pop_back();
    return out;
  }

 private:
  // The order matters: the clock comes before the models built on it, the sink before the
  // notifier, and the procedure after what it links to, so it is destroyed first.
  PauseCountingClock m_clock;
  std::shared_ptr<DeviceEmulator> m_emulator;
  std::unique_ptr<EmulatorSerialBus> m_bus;
  std::unique_ptr<FtdiPort> m_port;
  Padrix m_padrix{m_clock};
  Device m_device{m_clock};
  DiscardingSink m_sink;
  WorkerNotifier m_notifier{m_sink};
  UpdateSelectionQueue m_selection{m_notifier, m_device, m_padrix};
  std::vector<UpdateEntry> m_updates;
  std::ostringstream m_trace;
  std::streambuf* m_oldCout = nullptr;
  std::unique_ptr<ConnectionProcedure> m_procedure;
  std::chrono::steady_clock::time_point m_start;
};

const std::string kSensorPoll = "ab 04 41 ee";

std::string Wire(const std::string& scenario, int latencyMs) {
  // The device answers at once (processing=0): the floor leaves the
  // device's own work out, so the ratio shows what the program adds.
  return scenario + ",sensors=still,wire,processing=0,latency=" + std::to_string(latencyMs);
}

std::string WriteFile(const std::vector<std::uint8_t>& bytes) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("voltrane-bench-" + std::to_string(std::random_device()()) + ".bin");
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // its path is returned. The caller removes it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  return path.string();
}

std::vector<std::uint8_t> Image(std::size_t blocks) {
  std::vector<std::uint8_t> image(blocks * 128);
  // Values run from 1 to 251, starting 8, 139, 19. The pattern repeats after 251 bytes, out of
  // step with the 128-byte blocks, so the 200 blocks used here all differ.
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>((i * 131 + 7) % 251 + 1);
  return image;
}

bool Connect(const char* name, const std::string& scenario, int latencyMs) {
  Rig rig(Wire(scenario, latencyMs));
  rig.Mark();
  if (!rig.Run([&] { return rig.Sent(kSensorPoll); })) return false;
  rig.Report(name, latencyMs);
  return true;
}

bool SaveAllSettings(int latencyMs) {
  Rig rig(Wire("v3,advanced,0.4", latencyMs));
  if (!rig.Run([&] { return rig.Sent(kSensorPoll); })) return false;
  Device& unit = rig.Unit();
  // Every setting the page shows, changed to another value the unit takes.
  for (int k = 0; k < kPendingSettingCount; ++k) unit.m_pendingSettings[static_cast<std::size_t>(k)] = -1;
  const int changed[][2] = {{0, 2}, {1, 1}, {2, 3}, {3, 1}, {4, 2}, {5, 1}, {6, 3}, {7, 1}, {8, 2}, {9, 1}};
  for (const auto& c : changed) unit.m_pendingSettings[static_cast<std::size_t>(c[0])] = static_cast<std::int16_t>(c[1]);
  rig.Mark();
  // Raised before Run, whose condition is that the task is down again; otherwise it would hold at
  // once and nothing would be timed.
  unit.SetTask(D_Task_SaveConfigAll, true);
  if (!rig.Run([&] { return !unit.GetTask(D_Task_SaveConfigAll); })) return false;
  rig.Report("save all settings (V3)", latencyMs);
  return true;
}

bool UnitUpdate(int latencyMs) {
  Rig rig(Wire("v3,advanced,0.4,after-update=0.5", latencyMs));
  if (!rig.Run([&] { return rig.Sent(kSensorPoll); })) return false;
  FirmwarePackOptions options;
  options.kind = FirmwareKind::Unit;
  options.format = 2;
  options.version = "0.5";
  options.deviceLetter = 'Q';
  options.typeLetter = 'A';
  // The file is packed with the secret the unit model itself holds.
  options.secret = rig.Unit().m_firmwareKeySecret;
  const std::string path = WriteFile(PackFirmwareFile(options, Image(200)));
  rig.Unit().m_firmwareFilePath = path;
  rig.Mark();
  rig.Unit().SetTask(D_Task_Update_ManualStart, true);
  // The success line alone is not the end: the procedure must also have left its update state.
  const bool ok = rig.Run([&] {
    return rig.Traced("D_Task_Update_Success") && rig.State() != E_ConnectionProcedure_Device_Update;
  });
  // Removed before ok is looked at, so a failed run leaves no file behind either.
  std::filesystem::remove(path);
  if (!ok) return false;
  rig.Report("unit update, 200 blocks (V3)", latencyMs);
  return true;
}

bool AdapterUpdate(int latencyMs) {
  Rig rig(Wire("none,adapter-state=boot,adapter-after-update=0.6", latencyMs));
  // The adapter starts in its boot state with no unit, so the state, not a sensor poll, tells when
  // it is ready.
  if (!rig.Run([&] { return rig.State() == E_ConnectionProcedure_Padrix_Without_Software; })) return false;
  FirmwarePackOptions options;
  options.kind = FirmwareKind::Adapter;
  options.version = "0.6";
  options.secret = rig.Adapter().m_firmwareKeySecret;
  const std::string path = WriteFile(PackFirmwareFile(options, Image(200)));
  rig.Adapter().m_firmwareFilePath = path;
  rig.Mark();
  rig.Adapter().SetTask(U_Task_Update_ManualStart, true);
  const bool ok = rig.Run([&] {
    return rig.Traced("U_Task_Update_Success") && rig.State() != E_ConnectionProcedure_Padrix_Update;
  });
  std::filesystem::remove(path);
  if (!ok) return false;
  rig.Report("adapter update, 200 blocks", latencyMs);
  return true;
}

}  // namespace

int RunProcedureBenchmark(int latencyMs) {
  bool ok = true;
  // The call stands left of && so that a workload still runs after an earlier one failed, while ok
  // stays false.
  ok = Connect("connect V3 to first sensor poll", "v3,advanced,0.4", latencyMs) && ok;
  ok = Connect("connect V2 to first sensor poll", "v2,normal,2.2", latencyMs) && ok;
  ok = SaveAllSettings(latencyMs) && ok;
  ok = UnitUpdate(latencyMs) && ok;
  ok = AdapterUpdate(latencyMs) && ok;
  if (!ok) std::fprintf(stderr, "a workload did not reach its end\n");
  return ok ? 0 : 1;
}

}  // namespace voltrane
