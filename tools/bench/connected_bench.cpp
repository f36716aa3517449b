#include "tools/bench/connected_bench.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/child_process.h"
#include "platform/paths.h"
#include "tools/bench/program_run.h"

namespace voltrane {
namespace {

// The sensors tab's centre in the main window, and a point outside the
// window where the pointer rests during the measurements.
constexpr int kSensorsTabX = 378;
constexpr int kSensorsTabY = 129;
constexpr int kSettleSeconds = 10;  // connecting, reading the unit, first polls

// The first line of `path` once it is complete; empty after `timeoutMs`.
std::string FirstLine(const std::string& path, int timeoutMs) {
  for (int waited = 0; waited < timeoutMs; waited += 20) {
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (const std::size_t end = text.find('\n'); end != std::string::npos) return text.substr(0, end);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return {};
}

// Runs xdotool on `display`; its output goes to `outputPath`. True when it ended with 0 in time.
bool Xdotool(const std::string& display, const std::vector<std::string>& args, const std::string& outputPath) {
  std::vector<std::string> argv{"/usr/bin/xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  ChildProcess tool(argv, {"DISPLAY=" + display}, outputPath);
  if (!tool.Started()) return false;
  const int status = tool.WaitExit(20000);
  return status == 0;
}

void Print(const char* name, const CpuShare& share, const char* goal) {
  std::printf("%-28s %8.0f ms of processor time in %.0f s: %.2f %% of one core (goal: under %s %%); "
              "interface thread %.2f %% (woken %.0f times a second), other threads %.2f %%\n",
              name, share.programMs, share.wallMs / 1000.0, share.Program(), goal, share.Interface(),
              share.InterfaceWakeUpsPerSecond(), share.Program() - share.Interface());
}

// One unit: the program against the emulator playing `scenario`; measures
// the status page first when `status` is given, then the sensors page.
// False, having said why, when something could not be had.
bool MeasureUnit(const std::string& scenario, int seconds, CpuShare* status, CpuShare& sensors) {
  const std::string folder = ExecutableFolder();
  BenchDisplay display = FindBenchDisplay();
  if (display.name.empty()) {
    std::fprintf(stderr, "connected: no X display (set DISPLAY, or install xvfb)\n");
    return false;
  }
  const BenchHome home;
  const std::string emulatorOutput = home.Path() + "/emulator.txt";
  ChildProcess emulator({JoinPath(folder, "voltrane-emulator"), "--scenario", scenario}, {}, emulatorOutput);
  const std::string pty = emulator.Started() ? FirstLine(emulatorOutput, 10000) : std::string();
  if (pty.empty()) {
    std::fprintf(stderr, "connected: the emulator did not start (%s)\n", emulator.StartError().c_str());
    return false;
  }
  ChildProcess voltrane({JoinPath(folder, "voltrane")}, home.Environment(display.name, pty), "/dev/null");
  if (!voltrane.Started()) {
    std::fprintf(stderr, "connected: %s\n", voltrane.StartError().c_str());
    return false;
  }
  const std::string windows = home.Path() + "/windows.txt";
  const std::string pid = std::to_string(voltrane.Pid());
  bool measured = false;
  if (!Xdotool(display.name, {"search", "--sync", "--onlyvisible", "--pid", pid}, windows)) {
    std::fprintf(stderr, "connected: the program's window did not appear (is xdotool installed?)\n");
  } else {
    const std::string window = FirstLine(windows, 1000);
    Xdotool(display.name, {"mousemove", "0", "0"}, "/dev/null");
    std::this_thread::sleep_for(std::chrono::seconds(kSettleSeconds));
    if (status && !MeasureCpu(voltrane, seconds, *status)) {
      std::fprintf(stderr, "connected: the program ended during the measurement\n");
    } else if (!Xdotool(display.name,
                        {"mousemove", "--window", window, std::to_string(kSensorsTabX), std::to_string(kSensorsTabY),
                         "click", "1", "sleep", "0.3", "mousemove", "0", "0"},
                        "/dev/null")) {
      std::fprintf(stderr, "connected: the click on the sensors tab failed\n");
    } else {
      std::this_thread::sleep_for(std::chrono::seconds(2));  // the page's first paint is not its steady cost
      measured = MeasureCpu(voltrane, seconds, sensors);
      if (!measured) std::fprintf(stderr, "connected: the program ended during the measurement\n");
    }
  }
  voltrane.Terminate();
  voltrane.WaitExit(5000);
  emulator.Terminate();
  emulator.WaitExit(5000);
  return measured;
}

}  // namespace

int RunConnectedBenchmark(int seconds) {
  CpuShare status;
  CpuShare v3Sensors;
  CpuShare v2Sensors;
  if (!MeasureUnit("v3,advanced,0.4", seconds, &status, v3Sensors)) return 1;
  if (!MeasureUnit("v2,advanced,2.2", seconds, nullptr, v2Sensors)) return 1;
  Print("connected V3, status page", status, "1");
  Print("connected V3, sensors page", v3Sensors, "10");
  Print("connected V2, sensors page", v2Sensors, "10");
  return 0;
}

}  // namespace voltrane
