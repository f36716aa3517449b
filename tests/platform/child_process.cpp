/*
 * Starts a program with posix_spawn, joined to the test by two pipes, and later collects it with
 * waitpid. The pid and input descriptor go back to -1 once used up, which lets CloseInput, Kill
 * and Wait be called again and lets the destructor run after them.
 */
#include "tests/platform/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace voltrane::test {

ChildProcess::ChildProcess(const std::vector<std::string>& argv) {
  int in_pipe[2];
  int out_pipe[2];
  // Close-on-exec keeps the test's own pipe ends out of the child, which would otherwise hold a
  // write end of its own input and never see it close.
  if (::pipe2(in_pipe, O_CLOEXEC) != 0) return;
  if (::pipe2(out_pipe, O_CLOEXEC) != 0) {
    ::close(in_pipe[0]);
    ::close(in_pipe[1]);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) m_pid = pid;
  posix_spawn_file_actions_destroy(&actions);
  ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  m_inFd = in_pipe[1];
  m_outFd = out_pipe[0];
}

ChildProcess::~ChildProcess() {
  CloseInput();
  if (m_pid > 0) Kill();
  if (m_outFd >= 0) ::close(m_outFd);
}

std::string ChildProcess::ReadLine() {
  std::string line;
  char c;
  while (true) {
    // One byte per read, so that nothing after the line end is taken from the pipe and lost to the
    // next ReadLine.
    const ssize_t n = ::read(m_outFd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || c == '\n') break;
    line += c;
  }
  return line;
}

void ChildProcess::CloseInput() {
  if (m_inFd >= 0) ::close(m_inFd);
  m_inFd = -1;
}

void ChildProcess::Kill() {
  if (m_pid <= 0) return;
  ::kill(m_pid, SIGKILL);
  Wait();
}

int ChildProcess::Wait() {
  if (m_pid <= 0) return -1;
  int status = 0;
  while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Once reaped, the pid may be reused by the system; forgetting it keeps a later Kill from
  // hitting another process.
  m_pid = -1;
  return status;
}

}  // namespace voltrane::test
