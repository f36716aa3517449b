// Serial throughput benchmark: runs device traffic against the emulator on
// real wire timing (57600 baud, 10 bits a byte, plus USB latency) and reports
// how close the program comes to what the serial line allows.
//
//   voltrane-bench [--blocks N] [--reads N] [--latency MS]
//   voltrane-bench --idle [SECONDS]
//   voltrane-bench --connected [SECONDS]
//   voltrane-bench --procedure [LATENCY_MS]
//
// For each workload it prints the bytes on the wire (both directions, from
// the emulator's frame log), the time the line needs for them, the time the
// program took, and their ratio (1.00 = the line never idles). Unit commands
// other than block writes are followed by the protocol's 16 ms pause, which
// the "line ratio" counts as idle time; "ratio without pauses" leaves it out.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "device/adapter_command.h"
#include "device/device.h"
#include "device/device_command.h"
#include "device/ftdi_port.h"
#include "device/padrix.h"
#include "emulator/emulator_serial_bus.h"
#include "platform/clock.h"
#include "tools/bench/connected_bench.h"
#include "tools/bench/idle_bench.h"
#include "tools/bench/procedure_bench.h"

using namespace voltrane;

namespace {

constexpr double kSecondsPerByte = 10.0 / 57600.0;
constexpr double kPauseMs = 16.0;

struct Link {
  std::unique_ptr<EmulatorSerialBus> bus;
  std::unique_ptr<FtdiPort> port;
  Padrix padrix{SteadyClock()};
  Device device{SteadyClock()};
};

bool Connect(Link& link, const std::string& scenario) {
  std::string error;
  link.bus = CreateEmulatorSerialBus(scenario, SteadyClock(), error);
  if (!link.bus) {
    std::cerr << "scenario: " << error << "\n";
    return false;
  }
  link.port = std::make_unique<FtdiPort>(*link.bus);
  if (!link.port->ListAdapters() || !link.port->OpenAdapter()) return false;
  link.padrix.m_handle = link.port->m_handle;
  link.device.m_handle = link.port->m_handle;
  if (link.padrix.ExecuteAdapterCommand(ADP_GET_VERSION) != 0) return false;
  link.padrix.m_connectionState = 0;
  link.padrix.m_powerOn = 1;
  if (link.padrix.ExecuteAdapterCommand(ADP_SET_POWER) != 0) return false;
  for (int i = 0; i < 50; ++i) {
    if (link.device.ExecuteDeviceCommand(DEV_GET_VERSION) == 0) return true;
  }
  return false;
}

std::size_t WireBytes(DeviceEmulator& emulator) {
  std::size_t bytes = 0;
  for (const LoggedFrame& frame : emulator.Log()) bytes += frame.bytes.size();
  return bytes;
}

void Report(const char* name, std::size_t bytes, double seconds, int pauses) {
  const double line = static_cast<double>(bytes) * kSecondsPerByte;
  const double busy = seconds - pauses * kPauseMs / 1000.0;
  std::printf("%-26s %8zu bytes  line %7.3f s  took %7.3f s  line ratio %.2f  ratio without pauses %.2f\n",
              name, bytes, line, seconds, line / seconds, busy > 0 ? line / busy : 0.0);
}

template <class F>
double Timed(F work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && !std::strcmp(argv[1], "--idle")) return RunIdleBenchmark(argc > 2 ? std::atoi(argv[2]) : 10);
  if (argc > 1 && !std::strcmp(argv[1], "--connected")) {
    // The idle share first, for comparison, then the two connected ones.
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 20;
    const int idle = RunIdleBenchmark(seconds);
    return RunConnectedBenchmark(seconds) != 0 ? 1 : idle;
  }
  if (argc > 1 && !std::strcmp(argv[1], "--procedure")) {
    return RunProcedureBenchmark(argc > 2 ? std::atoi(argv[2]) : 1);
  }
  int blocks = 216;
  int reads = 10;
  std::string latency = "1";
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--blocks")) blocks = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--reads")) reads = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--latency")) latency = argv[i + 1];
  }
  std::cout.setstate(std::ios::badbit);  // the device layer's trace is not wanted here

  Link reader;
  if (!Connect(reader, "v3,advanced,0.4,wire,latency=" + latency)) {
    std::fprintf(stderr, "could not reach the emulated V3 unit\n");
    return 1;
  }
  reader.bus->Emulator().ClearLog();
  int pauses = 0;
  const double readSeconds = Timed([&] {
    for (int r = 0; r < reads; ++r) {
      for (int part : {DEV_READ_EEPROM_PART1, DEV_READ_EEPROM_PART2, DEV_READ_EEPROM_PART3,
                       DEV_READ_EEPROM_PART4, DEV_READ_EEPROM_PART5}) {
        reader.device.ExecuteDeviceCommand(part);
        ++pauses;
      }
    }
  });
  Report("EEPROM read (5 parts)", WireBytes(reader.bus->Emulator()), readSeconds, pauses);

  Link writer;
  if (!Connect(writer, "v3,basic,boot,wire,latency=" + latency)) {
    std::fprintf(stderr, "could not reach the emulated V3 bootloader\n");
    return 1;
  }
  writer.device.m_blocks.resize(static_cast<std::size_t>(blocks));
  for (std::size_t b = 0; b < writer.device.m_blocks.size(); ++b) {
    FirmwareBlock& block = writer.device.m_blocks[b];
    std::uint8_t lrc = 0;
    for (std::size_t i = 0; i < block.data.size(); ++i) {
      block.data[i] = static_cast<std::uint8_t>(b * 7 + i);
      lrc ^= block.data[i];
    }
    block.lrc = lrc;
  }
  writer.device.m_blockCount = static_cast<std::uint8_t>(blocks & 0xFF);
  writer.bus->Emulator().ClearLog();
  int failed = 0;
  const double writeSeconds = Timed([&] {
    for (int b = 0; b < blocks; ++b) {
      writer.device.m_blockIndex = static_cast<std::uint8_t>(b);
      if (writer.device.ExecuteDeviceCommand(DEV_WRITE_BLOCK) != 0) ++failed;
    }
  });
  Report("firmware blocks (unit)", WireBytes(writer.bus->Emulator()), writeSeconds, 0);
  if (failed) std::printf("  %d block writes failed\n", failed);
  return failed ? 1 : 0;
}
