#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/platform/child_process.h"
#include "tests/platform/platform_test_support.h"

namespace voltrane {
namespace {

using test::TempDir;

// Reads everything a started program writes into the FIFO at `path`, until
// it closes it. Bounded so that a program that never starts fails the test
// instead of hanging it.
std::string ReadFifo(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return "<open failed>";
  std::string text;
  while (true) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 20000) <= 0) {
      text += "<no writer>";
      break;
    }
    char buffer[256];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EAGAIN) {
      break;  // the writer closed it
    }
  }
  ::close(fd);
  return text;
}

std::string MakeFifo(const TempDir& dir, const std::string& name) {
  const std::string path = dir / name;
  EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
  return path;
}

// No deterministic signal tells when the reaper has collected the child,
// so look for it with a generous bound.
bool ProcessGoneOrNotZombie(int pid) {
  const std::string stat_path = "/proc/" + std::to_string(pid) + "/stat";
  for (int i = 0; i < 10000; ++i) {
    // Plain read(): the entry may vanish between open and read (ESRCH).
    const int fd = ::open(stat_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return true;
    char buffer[512];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    if (n <= 0) return true;
    const std::string content(buffer, static_cast<std::size_t>(n));
    const std::size_t close = content.rfind(')');
    if (close == std::string::npos || content.size() < close + 3) return true;
    const char state = content[close + 2];
    // Still running (the shell may not have exited yet) or a zombie: wait.
    if (state != 'Z' && state != 'R' && state != 'S' && state != 'D') return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

TEST(StartProgramTest, ArgumentsReachTheProgramUninterpreted) {
  TempDir dir;
  // Quotes, a command substitution and a ";" inside one argument: with a
  // shell in between, "pwned" would appear or the name would be split.
  const std::string fifo = MakeFifo(dir, "a b;$(touch pwned)'q\".fifo");
  std::string error = "untouched";
  ASSERT_TRUE(StartProgram({"/bin/sh", "-c", "printf '%s|' \"$@\" > \"$1\"", "sh", fifo, "two words"},
                           &error));
  EXPECT_TRUE(error.empty());
  EXPECT_EQ(ReadFifo(fifo), fifo + "|two words|");
  EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
  EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST(StartProgramTest, ProgramIsFoundInPathAndInheritsWorkingFolder) {
  TempDir dir;
  const std::string fifo = MakeFifo(dir, "out.fifo");
  const auto old_cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  const bool started = StartProgram({"sh", "-c", "pwd > out.fifo"});
  std::filesystem::current_path(old_cwd);
  ASSERT_TRUE(started);
  EXPECT_EQ(ReadFifo(fifo), std::filesystem::canonical(dir.path()).string() + "\n");
}

TEST(StartProgramTest, OnlyStandardDescriptorsAreInherited) {
  TempDir dir;
  const std::string fifo = MakeFifo(dir, "fds.fifo");
  // Without close-on-exec, as careless library code might leave it; a high
  // number so that it cannot be mistaken for one the shell opens itself.
  const int opened = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(opened, 0);
  const int leaked = ::dup2(opened, 57);  // dup2 clears close-on-exec
  ::close(opened);
  ASSERT_EQ(leaked, 57);
  ASSERT_TRUE(StartProgram(
      {"/bin/sh", "-c", "exec 9>\"$1\"; for f in /proc/self/fd/*; do echo \"${f##*/}\"; done >&9", "sh",
       fifo}));
  const std::string listing = ReadFifo(fifo);
  ::close(leaked);
  std::set<std::string> fds;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) fds.insert(line);
  EXPECT_TRUE(fds.count("9")) << listing;  // the listing itself worked
  EXPECT_FALSE(fds.count(std::to_string(leaked))) << listing;
}

TEST(StartProgramTest, EndedProgramLeavesNoZombie) {
  TempDir dir;
  const std::string fifo = MakeFifo(dir, "pid.fifo");
  ASSERT_TRUE(StartProgram({"/bin/sh", "-c", "echo $$ > \"$1\"", "sh", fifo}));
  const std::string pid_text = ReadFifo(fifo);
  const int pid = std::atoi(pid_text.c_str());
  ASSERT_GT(pid, 0) << pid_text;
  EXPECT_TRUE(ProcessGoneOrNotZombie(pid));
}

TEST(StartProgramTest, FailsWithReasonWhenProgramCannotStart) {
  TempDir dir;
  const std::string plain = dir / "not-executable";
  std::ofstream(plain) << "#!/bin/sh\n";
  ASSERT_EQ(::chmod(plain.c_str(), 0644), 0);

  struct Case {
    std::vector<std::string> argv;
    const char* reason;  // part of the error text
  };
  const Case cases[] = {
      {{}, "no program"},
      {{""}, "no program"},
      {{dir / "missing"}, "No such file"},
      {{"voltrane-no-such-program"}, "No such file"},
      {{plain}, ::geteuid() == 0 ? "" : "Permission denied"},
      {{dir.path()}, ""},  // a folder
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(StartProgram(c.argv, &error)) << (c.argv.empty() ? "<empty>" : c.argv[0]);
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_FALSE(error.empty());
  }
  EXPECT_FALSE(StartProgram({dir / "missing"}));  // no error text wanted: fine too
}

TEST(MakeExecutableByOwnerTest, AFetchedScriptBecomesRunnableForItsOwnerAlone) {
  TempDir dir;
  const std::string fifo = MakeFifo(dir, "ran.fifo");
  const std::string script = dir / "fetched.sh";
  std::ofstream(script) << "#!/bin/sh\necho ran > \"$1\"\n";
  ASSERT_EQ(::chmod(script.c_str(), 0666), 0);

  std::string error = "untouched";
  ASSERT_TRUE(MakeExecutableByOwner(script, &error)) << error;
  struct stat st {};
  ASSERT_EQ(::stat(script.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  ASSERT_TRUE(StartProgram({script, fifo}, &error)) << error;
  EXPECT_EQ(ReadFifo(fifo), "ran\n");

  EXPECT_FALSE(MakeExecutableByOwner(dir / "missing", &error));
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;
  EXPECT_FALSE(MakeExecutableByOwner(dir / "missing"));
}

// The bit of `signal` in a /proc status mask line ("SigIgn:\t0000...").
bool InMask(const std::string& status, const std::string& field, int signal) {
  const std::size_t at = status.find(field + ":");
  if (at == std::string::npos) return false;
  const unsigned long long mask = std::stoull(status.substr(at + field.size() + 1), nullptr, 16);
  return (mask >> (signal - 1)) & 1;
}

// A program started with SIGHUP ignored (nohup) starts its children with
// SIGHUP ignored as well; a signal it ignored or blocked itself later does
// not reach them.
TEST(StartProgramTest, ChildKeepsTheSignalsIgnoredAtTheStartAndNothingElse) {
  TempDir dir;
  const std::string out = dir / "child-status.txt";
  struct sigaction ignore {};
  struct sigaction before {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGHUP, &ignore, &before), 0);
  test::ChildProcess helper({VOLTRANE_PLATFORM_TEST_HELPER, "child", out});
  ::sigaction(SIGHUP, &before, nullptr);
  ASSERT_EQ(helper.ReadLine(), "started");
  std::string status;
  for (int i = 0; i < 2000 && status.empty(); ++i) {
    std::ifstream in(out);
    status.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (status.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_FALSE(status.empty()) << "the shell wrote nothing";
  EXPECT_TRUE(InMask(status, "SigIgn", SIGHUP)) << status;
  EXPECT_FALSE(InMask(status, "SigIgn", SIGPIPE)) << status;
  EXPECT_FALSE(InMask(status, "SigBlk", SIGTERM)) << status;
}

}  // namespace
}  // namespace voltrane
