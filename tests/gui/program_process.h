// Starts the real program as a child process in a private home (its own
// configuration, cache and runtime folders) and watches it end.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>

class ProgramProcess {
 public:
  // `home` holds config/, cache/ and runtime/; stdout goes to `home`/stdout.txt.
  ProgramProcess(const std::string& program, const std::string& home, std::map<std::string, std::string> env);
  ~ProgramProcess();
  pid_t Pid() const { return m_pid; }
  // Waits (bounded) for the process to end; true with its exit status set.
  bool WaitExit(int timeoutMs, int& status);
  bool Running();
  std::string Stdout() const;

 private:
  pid_t m_pid = -1;
  std::string m_stdoutPath;
  bool m_reaped = false;
};

// A fresh temporary folder, removed with everything in it at destruction.
class TempHome {
 public:
  TempHome();
  ~TempHome();
  const std::string& Path() const { return m_path; }
  std::string ConfigIni() const { return m_path + "/config/voltrane/config.ini"; }

 private:
  std::string m_path;
};

// Polls `condition` every 20 ms for at most `timeoutMs`.
template <class F>
bool WaitUntil(F condition, int timeoutMs = 20000);

#include <chrono>
#include <thread>
template <class F>
bool WaitUntil(F condition, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return condition();
}
