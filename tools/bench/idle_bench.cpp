/*
 * Starts the real program on a bench display with no port named, lets it settle, measures its
 * processor time and ends it again.
 */
#include "tools/bench/idle_bench.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/child_process.h"
#include "platform/paths.h"
#include "tools/bench/program_run.h"

namespace voltrane {

int RunIdleBenchmark(int seconds) {
  const std::string program = JoinPath(ExecutableFolder(), "voltrane");
  BenchDisplay display = FindBenchDisplay();
  if (display.name.empty()) {
    std::fprintf(stderr, "idle: no X display (set DISPLAY, or install xvfb)\n");
    return 1;
  }
  // No adapter plugged in: VOLTRANE_PORT empty means the real one, absent.
  const BenchHome home;
  ChildProcess voltrane({program}, home.Environment(display.name, ""), "/dev/null");
  if (!voltrane.Started()) {
    std::fprintf(stderr, "idle: %s\n", voltrane.StartError().c_str());
    return 1;
  }
  std::this_thread::sleep_for(std::chrono::seconds(3));  // start-up is not idle time
  CpuShare share;
  // Stays 1 unless a measurement was printed; both outcomes go on to end the program below.
  int result = 1;
  if (!MeasureCpu(voltrane, seconds, share)) {
    std::fprintf(stderr, "idle: the program ended during the measurement\n");
  } else {
    std::printf("%-28s %8.0f ms of processor time in %.0f s: %.2f %% of one core (goal: under 0.30 %%)\n",
                "idle, no adapter", share.programMs, share.wallMs / 1000.0, share.Program());
    result = 0;
  }
  // Ended and waited for here, while home, which is declared before the process and so outlives
  // it, still exists.
  voltrane.Terminate();
  voltrane.WaitExit(5000);
  return result;
}

}  // namespace voltrane
