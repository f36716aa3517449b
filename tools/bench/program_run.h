// What the benchmarks that measure the real program from outside share: a
// display to run it on, a private home as a user who has accepted the
// agreements (every server address on a closed loopback port), and the
// program started there.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/child_process.h"

namespace voltrane {

// The caller's display, else an Xvfb of our own (1280 x 1024); an empty
// name when none could be had.
struct BenchDisplay {
  std::unique_ptr<ChildProcess> server;
  std::string name;
};
BenchDisplay FindBenchDisplay();

// A temporary home, removed with the object.
class BenchHome {
 public:
  BenchHome();
  ~BenchHome();
  BenchHome(const BenchHome&) = delete;
  BenchHome& operator=(const BenchHome&) = delete;
  const std::string& Path() const { return m_path; }
  // The environment of the program in this home on `display`, with VOLTRANE_PORT=`port`.
  std::vector<std::string> Environment(const std::string& display, const std::string& port) const;

 private:
  std::string m_path;
};

// Processor time of `program` over `seconds`, as shares of one core in per
// cent: the whole program and its interface (main) thread, and how often
// that thread was woken. False when the program ended during the measurement.
struct CpuShare {
  double programMs = 0;
  double interfaceMs = 0;
  double wallMs = 0;
  double interfaceWakeUps = 0;  // times the interface thread slept and was woken
  double Program() const { return 100.0 * programMs / wallMs; }
  double Interface() const { return 100.0 * interfaceMs / wallMs; }
  double InterfaceWakeUpsPerSecond() const { return 1000.0 * interfaceWakeUps / wallMs; }
};
bool MeasureCpu(const ChildProcess& program, int seconds, CpuShare& share);

}  // namespace voltrane
