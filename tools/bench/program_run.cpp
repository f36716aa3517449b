/*
 * Finds or starts an X display, lays out a throwaway home directory and measures a running process
 * from outside. FindBenchDisplay yields the display name that Environment turns, with the home's
 * paths, into variables for a child process, and MeasureCpu then samples that child. The display
 * and the home own what they create, so both must outlive the program that uses them.
 */
#include "tools/bench/program_run.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

namespace voltrane {

BenchDisplay FindBenchDisplay() {
  BenchDisplay display;
  if (const char* own = std::getenv("DISPLAY"); own != nullptr && *own != '\0') {
    display.name = own;
    return display;
  }
  // A random number from 90 to 189 makes a clash with another running server unlikely.
  const int number = 90 + static_cast<int>(std::random_device()() % 100);
  display.name = ":" + std::to_string(number);
  display.server = std::make_unique<ChildProcess>(
      std::vector<std::string>{"/usr/bin/Xvfb", display.name, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
      std::vector<std::string>{}, "/dev/null");
  const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
  // The server creates its socket once it listens, so the wait ends there, or after 500 x 10 ms,
  // about 5 seconds.
  for (int i = 0; i < 500 && !std::filesystem::exists(socket); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!std::filesystem::exists(socket)) display.name.clear();
  return display;
}

BenchHome::BenchHome()
    : m_path((std::filesystem::temp_directory_path() / ("voltrane-bench-" + std::to_string(std::random_device()())))
                 .string()) {
  std::filesystem::create_directories(m_path + "/config/voltrane");
  std::filesystem::create_directories(m_path + "/runtime");
  // The XDG rules want the runtime directory open to its owner alone.
  std::filesystem::permissions(m_path + "/runtime", std::filesystem::perms::owner_all);
  std::ofstream(m_path + "/config/voltrane/config.ini") << "PrivatePolicyAgreement=1\r\nAutoCheckUpdate=0\r\n";
  std::ofstream(m_path + "/config/voltrane/installation.ini")
      << "UpdateBaseUrl=https://127.0.0.1:9/VLT2/\nStatsServerUrl=https://127.0.0.1:9\n";
}

BenchHome::~BenchHome() {
  // The error_code overload reports a failed removal without throwing, which in a destructor would
  // end the process.
  std::error_code ignored;
  std::filesystem::remove_all(m_path, ignored);
}

std::vector<std::string> BenchHome::Environment(const std::string& display, const std::string& port) const {
  return {"DISPLAY=" + display,
          "HOME=" + m_path,
          "XDG_CONFIG_HOME=" + m_path + "/config",
          "XDG_CACHE_HOME=" + m_path + "/cache",
          "XDG_RUNTIME_DIR=" + m_path + "/runtime",
          "VOLTRANE_PORT=" + port,
          "VOLTRANE_TRACE="};
}

bool MeasureCpu(const ChildProcess& program, int seconds, CpuShare& share) {
  const std::int64_t before = program.CpuMilliseconds();
  const std::int64_t mainBefore = program.MainThreadCpuMilliseconds();
  const std::int64_t wakeUpsBefore = program.MainThreadWakeUps();
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const std::int64_t after = program.CpuMilliseconds();
  const std::int64_t mainAfter = program.MainThreadCpuMilliseconds();
  const std::int64_t wakeUpsAfter = program.MainThreadWakeUps();
  share.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  // A negative reading of processor time fails the measurement, but unreadable wake-ups only count
  // as 0. wallMs is already set by then.
  if (before < 0 || after < 0 || mainBefore < 0 || mainAfter < 0) return false;
  share.programMs = static_cast<double>(after - before);
  share.interfaceMs = static_cast<double>(mainAfter - mainBefore);
  share.interfaceWakeUps = wakeUpsBefore >= 0 && wakeUpsAfter >= 0 ? static_cast<double>(wakeUpsAfter - wakeUpsBefore) : 0;
  return true;
}

}  // namespace voltrane
