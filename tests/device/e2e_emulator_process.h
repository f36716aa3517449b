// The voltrane-emulator program run as a child process for end-to-end
// tests: its standard output on a pipe (the first line is the pty's path),
// its standard error in a file (where --log puts the frame log when it
// stops). The destructor stops and reaps the program if it still runs and
// removes the file.
//
// One test thread uses an instance; not thread-safe.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/support/spawned_process.h"

namespace voltrane::test {

class E2eEmulatorProcess {
 public:
  // Starts VOLTRANE_BINARY_DIR "/voltrane-emulator" with `args`.
  explicit E2eEmulatorProcess(const std::vector<std::string>& args);
  ~E2eEmulatorProcess();
  E2eEmulatorProcess(const E2eEmulatorProcess&) = delete;
  E2eEmulatorProcess& operator=(const E2eEmulatorProcess&) = delete;

  bool Started() const { return m_process != nullptr && m_process->Started(); }
  // The next line of its standard output without the line end; empty when
  // nothing comes within `patience_ms` or the output ends.
  std::string ReadLine(int patience_ms = 5000);
  // One line for --commands (see voltrane-emulator --help); the line end is added.
  bool Command(const std::string& line);
  // Sends SIGTERM and waits (SIGKILL if it does not end); the exit code, or
  // -1 when it did not exit normally (killed by a signal, or not running).
  int Terminate();
  // Everything it wrote to standard error (complete once it has ended).
  std::string ErrorOutput() const;

 private:
  std::string m_errorPath;
  std::unique_ptr<SpawnedProcess> m_process;
};

}  // namespace voltrane::test
