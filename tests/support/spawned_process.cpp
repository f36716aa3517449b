/*
 * Starts a program with posix_spawnp, talks to it over pipes and collects its exit code. The
 * constructor leaves either a started child with the parent's ends of the pipes, or an error text
 * and no child. Wait, Stop and the destructor reach the child's end through Reap, which sets
 * m_reaped once; from then on no signal is sent, because the system may give the pid to another
 * process.
 */
#include "tests/support/spawned_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

extern char** environ;

namespace voltrane::test {
namespace {

using Clock = std::chrono::steady_clock;

std::string NameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// The test's environment with `extra` laid over it.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& extra) {
  std::vector<std::string> entries;
  // An inherited entry is dropped when its name occurs in `extra`: with PATH=/x there,
  // PATH=/usr/bin is left out and the child sees one PATH.
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    const std::string entry(*e);
    bool replaced = false;
    for (const std::string& x : extra) replaced = replaced || NameOf(x) == NameOf(entry);
    if (!replaced) entries.push_back(entry);
  }
  entries.insert(entries.end(), extra.begin(), extra.end());
  return entries;
}

// The pointers lead into the strings, which must stay alive and unchanged until the spawn; the
// closing null ends the list for exec.
std::vector<char*> PointersOf(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

int MillisecondsLeft(Clock::time_point deadline) {
  // Rounds down and stops at 0, since poll takes a negative time-out as no limit.
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

SpawnedProcess::SpawnedProcess(std::vector<std::string> argv) : SpawnedProcess(std::move(argv), Options()) {}

SpawnedProcess::SpawnedProcess(std::vector<std::string> argv, const Options& options) {
  if (argv.empty()) {
    m_startError = "no program given";
    return;
  }
  int out[2] = {-1, -1};
  // Close-on-exec keeps these descriptors out of the started program; the dup2 actions below make
  // the copies on 0 and 1 that survive the exec.
  if (options.pipeOutput && ::pipe2(out, O_CLOEXEC) != 0) {
    m_startError = std::string("pipe: ") + std::strerror(errno);
    return;
  }
  int in[2] = {-1, -1};
  if (options.pipeInput && ::pipe2(in, O_CLOEXEC) != 0) {
    m_startError = std::string("pipe: ") + std::strerror(errno);
    if (options.pipeOutput) {
      ::close(out[0]);
      ::close(out[1]);
    }
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (options.pipeOutput) posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  if (options.pipeInput) posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  if (!options.errorPath.empty()) {
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, options.errorPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  std::vector<std::string> environment = EnvironmentWith(options.environment);
  std::vector<char*> args = PointersOf(argv);
  std::vector<char*> envp = PointersOf(environment);
  const int spawned = ::posix_spawnp(&m_pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent gives up the child's ends: while it held the write end itself, ReadLine would never
  // see the output end.
  if (options.pipeOutput) ::close(out[1]);
  if (options.pipeInput) ::close(in[0]);
  // posix_spawnp returns the error number itself instead of setting errno.
  if (spawned != 0) {
    if (options.pipeOutput) ::close(out[0]);
    if (options.pipeInput) ::close(in[1]);
    m_pid = -1;
    m_startError = "cannot start " + argv[0] + ": " + std::strerror(spawned);
    return;
  }
  m_outFd = out[0];
  m_inFd = in[1];
  m_started = true;
}

bool SpawnedProcess::WriteInput(const std::string& text) {
  if (m_inFd < 0) return false;
  std::size_t done = 0;
  while (done < text.size()) {
    // A pipe may take just part of the text, so the loop goes on after what was written.
    const ssize_t n = ::write(m_inFd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

SpawnedProcess::~SpawnedProcess() {
  if (m_started && !m_reaped) Stop();
  CloseOutput();
  if (m_inFd >= 0) ::close(m_inFd);
}

bool SpawnedProcess::ReadLine(std::string& line, int timeoutMs) {
  line.clear();
  if (m_outFd < 0) return false;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    pollfd p{m_outFd, POLLIN, 0};
    // The deadline covers the whole line, not one byte; bytes already waiting are still read once
    // it has passed, since poll then looks without waiting.
    const int ready = ::poll(&p, 1, MillisecondsLeft(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    char c = 0;
    // One byte at a time, so that nothing past the line end is taken from the next call.
    const ssize_t n = ::read(m_outFd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    if (c == '\n') return true;
    line += c;
  }
}

void SpawnedProcess::CloseOutput() {
  if (m_outFd >= 0) ::close(m_outFd);
  m_outFd = -1;
}

int SpawnedProcess::Wait() {
  if (!m_started) return -1;
  Reap(-1);
  return m_exitCode;
}

int SpawnedProcess::Stop(int graceMs) {
  if (!m_started) return -1;
  if (!m_reaped) {
    ::kill(m_pid, SIGTERM);
    if (!Reap(graceMs)) {
      ::kill(m_pid, SIGKILL);
      Reap(-1);
    }
  }
  return m_exitCode;
}

bool SpawnedProcess::Reap(int timeoutMs) {
  if (m_reaped) return true;
  int status = 0;
  bool ended = false;
  if (timeoutMs >= 0) {
    // A pidfd turns "has it ended?" into something poll can wait for.
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, m_pid, 0));
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      // Asked before waiting, so a child that has already ended is reaped even with a time-out of
      // 0.
      const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
      if (done < 0 && errno == EINTR) continue;
      if (done != 0) {  // reaped, or not our child any more
        ended = done > 0;
        break;
      }
      const int left = MillisecondsLeft(deadline);
      if (left == 0) {
        if (pidfd >= 0) ::close(pidfd);
        // m_reaped stays false, which lets Stop go on to SIGKILL and a second Reap.
        return false;
      }
      if (pidfd >= 0) {
        pollfd p{pidfd, POLLIN, 0};
        ::poll(&p, 1, left);
      } else {
        // Kernels without pidfd: look again shortly.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(left, 10)));
      }
    }
    if (pidfd >= 0) ::close(pidfd);
  } else {
    pid_t done;
    do {
      done = ::waitpid(m_pid, &status, 0);
    } while (done < 0 && errno == EINTR);
    ended = done > 0;
  }
  m_reaped = true;
  // Exit code 3 gives 3; death by SIGTERM, or a failed waitpid, gives -1.
  m_exitCode = ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return true;
}

}  // namespace voltrane::test
