// The real program on a real serial line: the voltrane-emulator program
// plays the adapter and a unit on a pty, reached through the termios layer
// with VOLTRANE_PORT. The program finds the adapter, powers, identifies and
// reads the unit, polls its sensors, and on its close sends the closing
// commands: every request frame, in order, and the waits between them are
// read from the emulator's frame log.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "emulator_frames.h"
#include "program_process.h"
#include "tests/device/e2e_emulator_process.h"
#include "x11_probe.h"

namespace {

const std::string kProgram = std::string(VOLTRANE_BINARY_DIR) + "/voltrane";

// Adapter: version, turbo off, board data, serial, unit power on.
const std::vector<std::string> kAdapterFound = {"ab 04 76 d9", "ab 05 74 00 da", "ab 04 35 9a", "ab 04 34 9b",
                                                "ab 05 33 01 9c"};
// Unit: version, adapter mode 3, unit turbo, adapter turbo, serial, board
// data, the EEPROM in four parts.
const std::vector<std::string> kUnitRead = {"ab 04 56 f9",       "ab 05 32 03 9f",    "ab 05 54 01 fb",
                                            "ab 05 74 01 db",    "ab 04 47 e8",       "ab 04 50 ff",
                                            "ab 06 72 00 14 cb", "ab 06 72 14 14 df", "ab 06 72 28 14 e3",
                                            "ab 06 72 3c 14 f7"};
const std::string kV3Part5 = "ab 06 72 70 07 a8";  // V3 from 0.3: the selector limits
const std::string kSensorPoll = "ab 04 41 ee";
// Closing: unit power off, adapter mode 2, turbo off.
const std::vector<std::string> kClosing = {"ab 05 33 00 9d", "ab 05 32 02 9e", "ab 05 74 00 da"};

// How often the trace says a reply did not come within its time-out.
std::size_t TimeoutsIn(const std::string& trace) {
  std::size_t count = 0;
  for (std::size_t at = trace.find("<Timeout ["); at != std::string::npos; at = trace.find("<Timeout [", at + 1)) {
    ++count;
  }
  return count;
}

// On a loaded machine the emulator (a process of its own) can answer later
// than a command's time-out, and the program sends the same frame again, as
// the protocol has it. Such a repeat counts as one request here; `repeats`
// says how many were dropped. Sensor polls repeat by nature and are kept.
std::vector<LoggedRequest> WithoutRepeats(const std::vector<LoggedRequest>& requests, std::size_t& repeats) {
  std::vector<LoggedRequest> out;
  repeats = 0;
  for (const LoggedRequest& r : requests) {
    if (!out.empty() && r.bytes == out.back().bytes && r.bytes != kSensorPoll) {
      ++repeats;
      continue;
    }
    out.push_back(r);
  }
  return out;
}

struct ConnectCase {
  const char* name;
  const char* scenario;
  bool part5;
};

class ProgramConnectTest : public ::testing::TestWithParam<ConnectCase> {};

TEST_P(ProgramConnectTest, ConnectsReadsPollsAndClosesWithExactlyThePrescribedFrames) {
  X11Probe x;
  ASSERT_TRUE(x.Ok()) << "no X display: run under tests/support/xvfb-run.sh";
  const ConnectCase c = GetParam();
  voltrane::test::E2eEmulatorProcess emulator({"--scenario", c.scenario, "--log"});
  ASSERT_TRUE(emulator.Started());
  const std::string pty = emulator.ReadLine();
  ASSERT_EQ(pty.rfind("/dev/", 0), 0u) << pty;

  TempHome home;
  std::filesystem::create_directories(home.Path() + "/config/voltrane");
  std::ofstream(home.ConfigIni(), std::ios::binary) << "PrivatePolicyAgreement=1\r\nAutoCheckUpdate=0\r\n";
  ProgramProcess program(kProgram, home.Path(), {{"VOLTRANE_TRACE", "1"}, {"VOLTRANE_PORT", pty}});
  ASSERT_TRUE(WaitUntil([&] { return program.Stdout().find("SendData - " + kSensorPoll) != std::string::npos; }))
      << "no sensor poll; the program's trace:\n" << program.Stdout();
  ASSERT_EQ(::kill(program.Pid(), SIGTERM), 0);
  int status = -1;
  ASSERT_TRUE(program.WaitExit(20000, status)) << program.Stdout();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  emulator.Terminate();

  std::size_t repeats = 0;
  const std::vector<LoggedRequest> requests = WithoutRepeats(RequestsOf(emulator.ErrorOutput()), repeats);
  EXPECT_LE(repeats, TimeoutsIn(program.Stdout())) << "a frame sent again without a time-out before it";
  std::vector<std::string> expected = kAdapterFound;
  expected.insert(expected.end(), kUnitRead.begin(), kUnitRead.end());
  if (c.part5) expected.push_back(kV3Part5);
  expected.push_back(kSensorPoll);
  ASSERT_GE(requests.size(), expected.size() + kClosing.size()) << emulator.ErrorOutput();
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(requests[i].bytes, expected[i]) << "request " << i << "\n" << emulator.ErrorOutput();
  }
  // Then the sensor polls, and the closing commands last.
  const std::size_t closing = requests.size() - kClosing.size();
  for (std::size_t i = expected.size(); i < closing; ++i) EXPECT_EQ(requests[i].bytes, kSensorPoll) << i;
  for (std::size_t i = 0; i < kClosing.size(); ++i) EXPECT_EQ(requests[closing + i].bytes, kClosing[i]);

  // Nothing earlier than its wait: the unit is probed 80 ms after its power
  // comes on, and every unit command but the sensor poll is followed by the
  // 16 ms pause before the next frame.
  const std::size_t powerOn = kAdapterFound.size() - 1;
  EXPECT_GE(requests[powerOn + 1].timeMs - requests[powerOn].timeMs, 80u);
  for (std::size_t i = powerOn + 1; i + 1 < expected.size(); ++i) {
    const bool unitCommand = requests[i].bytes.substr(6, 2) != "32" && requests[i].bytes.substr(6, 2) != "74";
    if (unitCommand) {
      EXPECT_GE(requests[i + 1].timeMs - requests[i].timeMs, 16u) << "after " << requests[i].bytes;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Units, ProgramConnectTest,
                         ::testing::Values(ConnectCase{"V3", "v3,advanced,0.4", true},
                                           ConnectCase{"V2", "v2,normal,2.2", false}),
                         [](const ::testing::TestParamInfo<ConnectCase>& param) { return param.param.name; });

}  // namespace
