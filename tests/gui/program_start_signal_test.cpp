// SIGTERM at any moment of the start-up, from the program's first moment to
// after the window has shown and the worker has powered the unit: the
// program always ends by itself with status 0. Where the worker had powered
// the unit (a power-on frame reached the voltrane-emulator program on the
// pty), the closing commands are the last frames; config.ini is either
// written whole or left as it was; and the next start is not refused.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "program_under_test.h"

namespace {

const std::string kConfig = "PrivatePolicyAgreement=1\r\nAutoCheckUpdate=0\r\nSounds=0\r\n";
const std::string kPowerOn = "ab 05 33 01 9c";
const std::string kPowerOff = "ab 05 33 00 9d";
// What the closing commands may set back, the last frames of a close.
const std::vector<std::string> kClosing = {kPowerOff, "ab 05 32 02 9e", "ab 05 74 00 da"};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Whether the process blocks SIGTERM (its SigBlk mask in /proc). No program
// can do anything about a signal that comes before its first instruction
// runs; the moments below are counted from the block, which the program's
// starter makes within microseconds of that.
bool BlocksSigterm(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("SigBlk:", 0) == 0) {
      const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
      return (mask >> (SIGTERM - 1)) & 1;
    }
  }
  return false;
}

bool IsClosing(const std::string& bytes) {
  for (const std::string& closing : kClosing) {
    if (bytes == closing) return true;
  }
  return false;
}

// When the signal goes: after a delay from the start, or once the program
// has come as far as a point of its own.
struct Moment {
  const char* name;
  int delayMs;
  enum Point { kStarted, kWindowShown, kUnitPowered } after;
};

const Moment kMoments[] = {
    {"AtOnce", 0, Moment::kStarted},           {"After1ms", 1, Moment::kStarted},
    {"After5ms", 5, Moment::kStarted},
    {"After20ms", 20, Moment::kStarted},       {"After60ms", 60, Moment::kStarted},
    {"After150ms", 150, Moment::kStarted},     {"After300ms", 300, Moment::kStarted},
    {"After600ms", 600, Moment::kStarted},     {"After1000ms", 1000, Moment::kStarted},
    {"WindowShown", 0, Moment::kWindowShown},  {"WindowShownAnd50ms", 50, Moment::kWindowShown},
    {"UnitPowered", 0, Moment::kUnitPowered},
};

void PrintTo(const Moment& moment, std::ostream* out) { *out << moment.name; }

class ProgramStartSignal : public ::testing::TestWithParam<Moment> {};

TEST_P(ProgramStartSignal, EndsWithStatusZeroAndClosesInOrder) {
  const Moment& moment = GetParam();
  ProgramUnderTest p;
  ProgramUnderTest::Options options;
  options.configIni = kConfig;
  options.waitForWindow = false;
  ASSERT_TRUE(p.Start(options)) << p.Error();
  const pid_t pid = p.Program()->Pid();
  // Looked at without a pause: the block comes within microseconds.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!BlocksSigterm(pid) && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
  ASSERT_TRUE(BlocksSigterm(pid)) << "the program does not block SIGTERM";
  if (moment.after == Moment::kWindowShown) {
    ASSERT_TRUE(WaitUntil([&] {
      for (const TopWindow& w : p.X11().ViewableWindowsOf(pid)) {
        if (w.width == 1200 && w.height == 728) return true;
      }
      return false;
    })) << p.Trace();
  } else if (moment.after == Moment::kUnitPowered) {
    ASSERT_TRUE(p.WaitForTrace("SendData - " + kPowerOn)) << p.Trace();
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(moment.delayMs));
  ASSERT_EQ(::kill(pid, SIGTERM), 0);

  int status = -1;
  ASSERT_TRUE(p.Program()->WaitExit(30000, status)) << "the program did not end by itself:\n" << p.Trace();
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << p.Stderr() << p.Trace();
  EXPECT_EQ(WEXITSTATUS(status), 0) << p.Trace();

  const std::string ini = ReadFile(p.Home() + "/config/voltrane/config.ini");
  const bool untouched = ini == kConfig;
  const bool whole = ini.find("PrivatePolicyAgreement=1\r\n") != std::string::npos &&
                     ini.find("Version=240\r\n") != std::string::npos;
  EXPECT_TRUE(untouched || whole) << "config.ini is neither as it was nor written whole:\n" << ini;

  p.Stop();
  const std::vector<LoggedRequest> requests = p.Requests();
  std::size_t lastPowerOn = requests.size();
  for (std::size_t i = 0; i < requests.size(); ++i) {
    if (requests[i].bytes == kPowerOn) lastPowerOn = i;
  }
  if (moment.after == Moment::kUnitPowered) {
    ASSERT_LT(lastPowerOn, requests.size()) << "no power-on was seen";
  }
  if (lastPowerOn < requests.size()) {
    bool poweredOff = false;
    for (std::size_t i = lastPowerOn + 1; i < requests.size(); ++i) poweredOff = poweredOff || requests[i].bytes == kPowerOff;
    EXPECT_TRUE(poweredOff) << "the unit stayed powered\n" << p.Trace();
    EXPECT_TRUE(IsClosing(requests.back().bytes)) << "after the closing commands came " << requests.back().bytes;
  }

  // The single-instance lock went with the program.
  EXPECT_TRUE(StartsAgain(p.Home(), p.X11()));
}

INSTANTIATE_TEST_SUITE_P(EveryMoment, ProgramStartSignal, ::testing::ValuesIn(kMoments),
                         [](const ::testing::TestParamInfo<Moment>& param) { return std::string(param.param.name); });

}  // namespace
