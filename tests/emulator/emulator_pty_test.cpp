// The voltrane-emulator program: it prints its pty's path first, answers
// raw frames on that pty in real time, and ends cleanly on SIGTERM.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/emulator/emulator_link.h"

extern char** environ;

namespace voltrane::test {
namespace {

const std::string kProgram = std::string(VOLTRANE_BINARY_DIR) + "/voltrane-emulator";
constexpr int kPatienceMs = 5000;

// The program with its standard output on a pipe; killed if still running.
class EmulatorProcess {
 public:
  explicit EmulatorProcess(const std::vector<std::string>& args) {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(kProgram.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (posix_spawn(&m_pid, kProgram.c_str(), &actions, nullptr, argv.data(), environ) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    m_out = fds[0];
  }
  ~EmulatorProcess() {
    if (m_pid > 0) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
    }
    if (m_out >= 0) close(m_out);
  }

  // One line of its standard output, without the line end.
  std::string ReadLine() {
    std::string line;
    char c = 0;
    while (true) {
      pollfd p{m_out, POLLIN, 0};
      if (poll(&p, 1, kPatienceMs) <= 0 || read(m_out, &c, 1) != 1) return line;
      if (c == '\n') return line;
      line += c;
    }
  }

  // Sends a signal and returns the exit status (-1 unless it exited).
  int StopWith(int signal_number) {
    kill(m_pid, signal_number);
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t m_pid = -1;
  int m_out = -1;
};

// Writes a frame and reads until a reply of `size` bytes has come, or the
// read window passes.
Bytes Exchange(int fd, const Bytes& frame, std::size_t size, int window_ms) {
  EXPECT_EQ(write(fd, frame.data(), frame.size()), static_cast<ssize_t>(frame.size()));
  Bytes got;
  while (got.size() < size) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, window_ms) <= 0) break;
    std::uint8_t buffer[256];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    got.insert(got.end(), buffer, buffer + n);
  }
  return got;
}

TEST(EmulatorProgram, ServesFramesOnItsPty) {
  EmulatorProcess emulator({"--unit", "v3", "--type", "advanced", "--version", "0.4"});
  const std::string path = emulator.ReadLine();
  ASSERT_EQ(path.rfind("/dev/pts/", 0), 0u) << path;

  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0) << path;
  termios tio{};
  ASSERT_EQ(tcgetattr(fd, &tio), 0);
  cfmakeraw(&tio);
  cfsetispeed(&tio, B57600);
  cfsetospeed(&tio, B57600);
  ASSERT_EQ(tcsetattr(fd, TCSANOW, &tio), 0);

  EXPECT_EQ(Exchange(fd, Frame('v'), 9, kPatienceMs), Reply('v', "p0.4a"));
  EXPECT_EQ(Exchange(fd, Frame('3', {1}), 6, kPatienceMs), Reply('3', "OK"));
  // The unit needs a moment to boot; ask again as the program would.
  Bytes version;
  for (int attempt = 0; attempt < 50 && version.empty(); ++attempt) version = Exchange(fd, Frame('V'), 12, 100);
  EXPECT_EQ(version, Reply('V', "q0.4A"));
  close(fd);

  EXPECT_EQ(emulator.StopWith(SIGTERM), 0);
}

TEST(EmulatorProgram, HelpAndBadOptions) {
  EmulatorProcess help({"--help"});
  EXPECT_EQ(help.ReadLine().rfind("Usage: voltrane-emulator", 0), 0u);
  EmulatorProcess bad({"--unit", "v9"});
  EXPECT_EQ(bad.ReadLine(), "");
  EXPECT_EQ(bad.StopWith(0), 2);
}

}  // namespace
}  // namespace voltrane::test
