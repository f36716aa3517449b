#include "tools/bench/idle_bench.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "platform/child_process.h"
#include "platform/paths.h"

namespace voltrane {
namespace {

// A display to run the program on: the caller's, else an Xvfb of our own.
struct Display {
  std::unique_ptr<ChildProcess> server;
  std::string name;
};

Display FindDisplay() {
  Display display;
  if (const char* own = std::getenv("DISPLAY"); own != nullptr && *own != '\0') {
    display.name = own;
    return display;
  }
  const int number = 90 + static_cast<int>(std::random_device()() % 100);
  display.name = ":" + std::to_string(number);
  display.server = std::make_unique<ChildProcess>(
      std::vector<std::string>{"/usr/bin/Xvfb", display.name, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
      std::vector<std::string>{}, "/dev/null");
  const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
  for (int i = 0; i < 500 && !std::filesystem::exists(socket); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!std::filesystem::exists(socket)) display.name.clear();
  return display;
}

}  // namespace

int RunIdleBenchmark(int seconds) {
  const std::string program = JoinPath(ExecutableFolder(), "voltrane");
  Display display = FindDisplay();
  if (display.name.empty()) {
    std::fprintf(stderr, "idle: no X display (set DISPLAY, or install xvfb)\n");
    return 1;
  }
  // A user who has accepted the agreements, with no adapter plugged in and
  // every server address on a closed loopback port.
  const std::string home =
      (std::filesystem::temp_directory_path() / ("voltrane-idle-" + std::to_string(std::random_device()()))).string();
  std::filesystem::create_directories(home + "/config/voltrane");
  std::filesystem::create_directories(home + "/runtime");
  std::filesystem::permissions(home + "/runtime", std::filesystem::perms::owner_all);
  std::ofstream(home + "/config/voltrane/config.ini") << "PrivatePolicyAgreement=1\r\nAutoCheckUpdate=0\r\n";
  std::ofstream(home + "/config/voltrane/installation.ini")
      << "UpdateBaseUrl=https://127.0.0.1:9/VLT2/\nStatsServerUrl=https://127.0.0.1:9\n";

  ChildProcess voltrane({program}, {"DISPLAY=" + display.name, "HOME=" + home, "XDG_CONFIG_HOME=" + home + "/config",
                                    "XDG_CACHE_HOME=" + home + "/cache", "XDG_RUNTIME_DIR=" + home + "/runtime",
                                    "VOLTRANE_PORT="},
                        "/dev/null");
  int result = 1;
  if (!voltrane.Started()) {
    std::fprintf(stderr, "idle: %s\n", voltrane.StartError().c_str());
  } else {
    std::this_thread::sleep_for(std::chrono::seconds(3));  // start-up is not idle time
    const std::int64_t before = voltrane.CpuMilliseconds();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const std::int64_t after = voltrane.CpuMilliseconds();
    const double wallMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (before < 0 || after < 0) {
      std::fprintf(stderr, "idle: the program ended during the measurement\n");
    } else {
      const double share = 100.0 * static_cast<double>(after - before) / wallMs;
      std::printf("%-28s %8.0f ms of processor time in %.0f s: %.2f %% of one core (goal: under 0.30 %%)\n",
                  "idle, no adapter", static_cast<double>(after - before), wallMs / 1000.0, share);
      result = 0;
    }
    voltrane.Terminate();
    voltrane.WaitExit(5000);
  }
  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);
  return result;
}

}  // namespace voltrane
