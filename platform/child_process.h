// A program started and watched by its parent: its process id, the processor
// time it has used, a signal to it, and its end. For the benchmark program,
// which measures the real program from outside.
//
// One thread uses an instance. The destructor sends SIGTERM to a child that
// still runs and reaps it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace voltrane {

class ChildProcess {
 public:
  // Starts argv[0] (a path) with `argv`, the parent's environment plus
  // `environment` ("NAME=value", replacing inherited ones of that name),
  // standard output and error sent to `outputPath` ("" inherits them).
  ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
               const std::string& outputPath);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return m_pid > 0; }
  const std::string& StartError() const { return m_startError; }
  int Pid() const { return m_pid; }

  // User plus system processor time so far, in milliseconds; -1 when it
  // cannot be read (the program has ended).
  std::int64_t CpuMilliseconds() const;
  // The same for its main thread alone (a toolkit program's interface thread).
  std::int64_t MainThreadCpuMilliseconds() const;
  // How often its main thread has gone to sleep and been woken so far
  // (voluntary context switches); -1 once it ended or when not known.
  std::int64_t MainThreadWakeUps() const;
  void Signal(int signal);
  // SIGTERM: the ordinary request to end.
  void Terminate();
  // Waits up to `timeoutMs` for the end; its exit status (as waitpid gives
  // it) or -1 when it still runs.
  int WaitExit(int timeoutMs);

 private:
  int m_pid = -1;
  bool m_reaped = false;
  std::string m_startError;
};

}  // namespace voltrane
