// The termination signals as the program is started: one that was ignored
// when it started (nohup's SIGHUP, the SIGINT a shell ignores in a
// background job) stays ignored and never waits pending, while SIGTERM
// still closes it; and the program file started without the `voltrane`
// starter, as a debugger starts it, blocks the signals itself and closes in
// order on SIGTERM, under the command's name, its threads under their own.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "program_under_test.h"

namespace {

const std::string kConfig = "PrivatePolicyAgreement=1\r\nAutoCheckUpdate=0\r\nSounds=0\r\n";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The bit of `signal` in a mask line of the process's /proc status.
bool InMask(pid_t pid, const std::string& field, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) {
      const unsigned long long mask = std::stoull(line.substr(field.size() + 1), nullptr, 16);
      return (mask >> (signal - 1)) & 1;
    }
  }
  return false;
}

// Ends with status 0 after SIGTERM, having written config.ini whole.
::testing::AssertionResult ClosesInOrderOnSigterm(ProgramUnderTest& p) {
  const pid_t pid = p.Program()->Pid();
  if (::kill(pid, SIGTERM) != 0) return ::testing::AssertionFailure() << "no process to signal";
  int status = -1;
  if (!p.Program()->WaitExit(30000, status)) return ::testing::AssertionFailure() << "did not end:\n" << p.Trace();
  if (!WIFEXITED(status)) return ::testing::AssertionFailure() << "ended by signal " << WTERMSIG(status);
  if (WEXITSTATUS(status) != 0) return ::testing::AssertionFailure() << "exit status " << WEXITSTATUS(status);
  const std::string ini = ReadFile(p.Home() + "/config/voltrane/config.ini");
  if (ini.find("Version=240\r\n") == std::string::npos) {
    return ::testing::AssertionFailure() << "config.ini not written:\n" << ini;
  }
  return ::testing::AssertionSuccess();
}

struct Ignored {
  const char* name;
  int signal;
};

const Ignored kIgnored[] = {{"Sighup", SIGHUP}, {"Sigint", SIGINT}};

void PrintTo(const Ignored& ignored, std::ostream* out) { *out << ignored.name; }

class IgnoredAtTheStart : public ::testing::TestWithParam<Ignored> {};

TEST_P(IgnoredAtTheStart, StaysIgnoredAndSigtermStillCloses) {
  const int signal = GetParam().signal;
  ProgramUnderTest p;
  ProgramUnderTest::Options options;
  options.configIni = kConfig;
  // Ignored in the test while it starts the program (posix_spawn passes an
  // ignored signal on), as nohup or the shell would have it.
  struct sigaction ignore {};
  struct sigaction before {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(signal, &ignore, &before), 0);
  const bool started = p.Start(options);
  ::sigaction(signal, &before, nullptr);
  ASSERT_TRUE(started) << p.Error();
  const pid_t pid = p.Program()->Pid();
  EXPECT_TRUE(InMask(pid, "SigIgn", signal));
  EXPECT_TRUE(InMask(pid, "SigBlk", SIGTERM));

  ASSERT_EQ(::kill(pid, signal), 0);
  // Ignored, it is discarded as it comes: it waits for nobody.
  EXPECT_FALSE(InMask(pid, "ShdPnd", signal));
  EXPECT_FALSE(InMask(pid, "SigPnd", signal));
  // Had the watcher taken it, it would come before SIGTERM (the lower
  // number goes first) and the trace would say so.
  EXPECT_TRUE(ClosesInOrderOnSigterm(p));
  const std::string trace = p.Trace();
  EXPECT_NE(trace.find("signal 15: closing"), std::string::npos) << trace;
  const std::string number = "signal " + std::to_string(signal);
  EXPECT_EQ(trace.find(number + ":"), std::string::npos) << trace;
  EXPECT_EQ(trace.find(number + " "), std::string::npos) << trace;
}

INSTANTIATE_TEST_SUITE_P(Signals, IgnoredAtTheStart, ::testing::ValuesIn(kIgnored),
                         [](const ::testing::TestParamInfo<Ignored>& param) { return std::string(param.param.name); });

TEST(ProgramFileStartedDirectly, BlocksTheSignalsAndClosesInOrderOnSigterm) {
  ProgramUnderTest p;
  ProgramUnderTest::Options options;
  options.configIni = kConfig;
  options.program = std::string(VOLTRANE_BINARY_DIR) + "/voltrane-app";
  ASSERT_TRUE(p.Start(options)) << p.Error();
  const pid_t pid = p.Program()->Pid();
  const std::string proc = "/proc/" + std::to_string(pid);
  EXPECT_EQ(ReadFile(proc + "/comm"), "voltrane\n");
  const std::string cmdline = ReadFile(proc + "/cmdline");
  EXPECT_EQ(cmdline.substr(0, cmdline.find('\0')), options.program) << "argv[0] is the file started";
  // The threads the program names keep their names (the worker runs once the window is up).
  ASSERT_TRUE(WaitUntil([&] {
    std::set<std::string> names;
    for (const auto& task : std::filesystem::directory_iterator(proc + "/task")) {
      std::string name = ReadFile(task.path().string() + "/comm");
      if (!name.empty()) name.pop_back();
      names.insert(name);
    }
    return names.count("worker") == 1 && names.count("signals") == 1;
  })) << "no threads named worker and signals";
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) EXPECT_TRUE(InMask(pid, "SigBlk", signal)) << signal;
  EXPECT_TRUE(ClosesInOrderOnSigterm(p));
}

}  // namespace
