// A program started by a test as a child process: its standard output on a
// pipe that the test reads line by line (servers report their port there,
// the emulator its pty), its standard error inherited or sent to a file.
// The destructor stops the program if it still runs and reaps it, so no
// test leaves a process behind.
//
// One test thread uses an instance; not thread-safe.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace voltrane::test {

class SpawnedProcess {
 public:
  struct Options {
    // "NAME=value" entries added to the test's own environment; each one
    // replaces an inherited variable of the same name.
    std::vector<std::string> environment;
    // Non-empty: standard error goes to this file (created or truncated).
    std::string errorPath;
    // False: standard output is inherited instead of piped (ReadLine then
    // reads nothing).
    bool pipeOutput = true;
    // True: standard input is a pipe that WriteInput feeds; else inherited.
    bool pipeInput = false;
  };

  // Starts argv[0] (searched in PATH unless it holds a '/') with `argv`.
  explicit SpawnedProcess(std::vector<std::string> argv);
  SpawnedProcess(std::vector<std::string> argv, const Options& options);
  // Stop() when it still runs; closes the pipe.
  ~SpawnedProcess();
  SpawnedProcess(const SpawnedProcess&) = delete;
  SpawnedProcess& operator=(const SpawnedProcess&) = delete;

  bool Started() const { return m_started; }
  // Why it did not start ("" when it did).
  const std::string& StartError() const { return m_startError; }
  pid_t Pid() const { return m_pid; }

  // The next line of its standard output without the line end. False when
  // no whole line came within `timeoutMs` in all or the output ended; `line`
  // then holds what did come.
  bool ReadLine(std::string& line, int timeoutMs);
  // Closes the read end of the pipe (the program's later writes fail).
  void CloseOutput();
  // Writes to its standard input (pipeInput only); false when that fails.
  bool WriteInput(const std::string& text);

  // Waits for it to end by itself; its exit code, or -1 when it did not
  // exit normally (killed by a signal, or not running).
  int Wait();
  // SIGTERM, then waits at most `graceMs` before SIGKILL; the exit code as
  // for Wait().
  int Stop(int graceMs = 10000);

 private:
  // Reaps it if it ended within `timeoutMs` (-1: wait as long as it takes).
  bool Reap(int timeoutMs);
  pid_t m_pid = -1;
  bool m_started = false;
  bool m_reaped = false;
  int m_exitCode = -1;  // once reaped
  int m_outFd = -1;
  int m_inFd = -1;
  std::string m_startError;
};

}  // namespace voltrane::test
