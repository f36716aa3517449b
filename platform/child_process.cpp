/*
 * Starts a program with posix_spawn and observes it through /proc and waitpid. m_pid stays -1 when
 * the start failed, and m_reaped turns true once WaitExit has collected the exit status. Signal
 * and the measuring methods check both, because after reaping the kernel may give the same process
 * id to another program. A failed start leaves its reason in m_startError, so callers test Started
 * first.
 */
#include "platform/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace voltrane {

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                           const std::string& outputPath) {
  if (argv.empty()) {
    m_startError = "nothing to start";
    return;
  }
  std::vector<std::string> entries;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    // The "=" stays part of the compared name; without it a new "HOMEPAGE=x" would also drop the
    // inherited "HOME=/root".
    const std::string name = entry.substr(0, entry.find('=') + 1);
    bool replaced = false;
    for (const std::string& mine : environment) replaced = replaced || mine.rfind(name, 0) == 0;
    if (!replaced) entries.push_back(entry);
  }
  entries.insert(entries.end(), environment.begin(), environment.end());
  // Filled only after the entries are complete, since a growing vector could move the strings
  // these pointers refer to.
  std::vector<char*> envp;
  for (std::string& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = argv;
  std::vector<char*> argp;
  for (std::string& arg : args) argp.push_back(arg.data());
  argp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!outputPath.empty()) {
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Descriptor 2 becomes a copy of 1 rather than a second open, so both streams share one file
    // offset and do not overwrite each other.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  pid_t pid = -1;
  // posix_spawn returns the error number itself, so errno is not consulted.
  const int error = posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    m_startError = argv[0] + ": " + std::strerror(error);
    return;
  }
  m_pid = pid;
}

ChildProcess::~ChildProcess() {
  if (m_pid <= 0 || m_reaped) return;
  // The child gets five seconds to end by itself before SIGKILL; the second wait reaps it so that
  // no zombie stays behind.
  Signal(SIGTERM);
  if (WaitExit(5000) == -1) {
    Signal(SIGKILL);
    WaitExit(5000);
  }
}

namespace {

// User plus system time of a /proc stat file, in milliseconds; -1 when unreadable.
std::int64_t StatCpuMilliseconds(const std::string& path) {
  std::ifstream in(path);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The name (field 2) may hold blanks: count fields from its closing ')'.
  const std::size_t end = text.rfind(')');
  if (end == std::string::npos) return -1;
  std::istringstream fields(text.substr(end + 2));
  std::string field;
  long long utime = 0;
  long long stime = 0;
  // Counting starts at 3 because the process id and the name lie before the cut. Fields 14 and 15
  // are user and system time in clock ticks.
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stoll(field);
    if (i == 15) stime = std::stoll(field);
  }
  const long ticks = sysconf(_SC_CLK_TCK);
  // With 100 ticks per second, 150 user and 50 system ticks give 2000 ms.
  return ticks > 0 ? (utime + stime) * 1000 / ticks : -1;
}

}  // namespace

std::int64_t ChildProcess::CpuMilliseconds() const {
  if (m_pid <= 0 || m_reaped) return -1;
  return StatCpuMilliseconds("/proc/" + std::to_string(m_pid) + "/stat");
}

std::int64_t ChildProcess::MainThreadCpuMilliseconds() const {
  if (m_pid <= 0 || m_reaped) return -1;
  const std::string pid = std::to_string(m_pid);
  // On Linux the main thread's id equals the process id, so the same number appears twice.
  return StatCpuMilliseconds("/proc/" + pid + "/task/" + pid + "/stat");
}

std::int64_t ChildProcess::MainThreadWakeUps() const {
  if (m_pid <= 0 || m_reaped) return -1;
  const std::string pid = std::to_string(m_pid);
  std::ifstream in("/proc/" + pid + "/task/" + pid + "/status");
  const std::string key = "voluntary_ctxt_switches:";
  for (std::string line; std::getline(in, line);) {
    // The match must be at the line's start, or the "nonvoluntary_ctxt_switches:" line would match
    // too.
    if (line.rfind(key, 0) == 0) return std::stoll(line.substr(key.size()));
  }
  return -1;
}

void ChildProcess::Signal(int signal) {
  if (m_pid > 0 && !m_reaped) kill(m_pid, signal);
}

void ChildProcess::Terminate() { Signal(SIGTERM); }

int ChildProcess::WaitExit(int timeoutMs) {
  if (m_pid <= 0) return -1;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int status = 0;
    // WNOHANG returns at once, so the loop can check the deadline between sleeps of 10 ms; even a
    // time-out of 0 looks once.
    const pid_t got = waitpid(m_pid, &status, WNOHANG);
    if (got == m_pid) {
      m_reaped = true;
      return status;
    }
    if (got < 0 || std::chrono::steady_clock::now() >= end) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace voltrane
