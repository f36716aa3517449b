// A child process for tests with pipes to its standard input and output.
// The destructor closes its input, and kills and reaps it if it still runs.
#pragma once

#include <string>
#include <vector>

namespace voltrane::test {

class ChildProcess {
 public:
  explicit ChildProcess(const std::vector<std::string>& argv);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return m_pid > 0; }
  int pid() const { return m_pid; }
  // The next line of its output without the line end; empty at end of output.
  std::string ReadLine();
  // Closes its standard input.
  void CloseInput();
  // SIGKILL, then waits for it to end.
  void Kill();
  // Waits for it to end; its exit status (waitpid form), -1 when not running.
  int Wait();

 private:
  int m_pid = -1;
  int m_inFd = -1;
  int m_outFd = -1;
};

}  // namespace voltrane::test
