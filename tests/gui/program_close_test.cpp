// Closing the real program from every side a user or the session can close
// it from: its window, SIGTERM, SIGINT and SIGHUP (a logout). Each runs the
// same close: the worker ends after its closing commands (read from the
// frame log of the voltrane-emulator program that plays the adapter on a
// pty), config.ini is written whole (a config.ini the user made read-only
// or unreadable is kept as it is, and the user is told which on standard
// error, with what to do), and the program ends by itself with status 0.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "emulator_frames.h"
#include "program_process.h"
#include "tests/device/e2e_emulator_process.h"
#include "x11_probe.h"

namespace {

const std::string kProgram = std::string(VOLTRANE_BINARY_DIR) + "/voltrane";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct CloseCase {
  const char* name;
  int signal;  // 0: the window's close request
  // config.ini's mode when the user protected it (0: as written); it is
  // then kept, and the user is told `told` (after the path) and `remedy`.
  unsigned protectedMode = 0;
  const char* told = "";
  const char* remedy = "";
};

class ProgramCloseTest : public ::testing::TestWithParam<CloseCase> {};

TEST_P(ProgramCloseTest, EndsByItselfAfterTheWorkerAndWritesConfigIni) {
  X11Probe x;
  ASSERT_TRUE(x.Ok()) << "no X display: run under tests/support/xvfb-run.sh";
  voltrane::test::E2eEmulatorProcess emulator({"--scenario", "v3,advanced,0.4", "--log"});
  const std::string pty = emulator.ReadLine();
  ASSERT_EQ(pty.rfind("/dev/", 0), 0u) << pty;
  TempHome home;
  std::filesystem::create_directories(home.Path() + "/config/voltrane");
  const std::string given = "PrivatePolicyAgreement=1\r\nRunTime=7\r\nAutoCheckUpdate=0\r\n";
  {
    std::ofstream ini(home.ConfigIni(), std::ios::binary);
    ini << given;
  }
  const CloseCase c = GetParam();
  const auto mode = std::filesystem::perms(c.protectedMode);
  if (c.protectedMode != 0) std::filesystem::permissions(home.ConfigIni(), mode);
  ProgramProcess program(kProgram, home.Path(), {{"VOLTRANE_TRACE", "1"}, {"VOLTRANE_PORT", pty}});
  std::vector<TopWindow> windows;
  ASSERT_TRUE(WaitUntil([&] {
    windows = x.ViewableWindowsOf(program.Pid());
    return !windows.empty();
  })) << program.Stdout();

  // The trace is on its way out while the program runs, line by line.
  EXPECT_NE(program.Stdout().find("\nconfig analize start...\nconfig exists"), std::string::npos)
      << program.Stdout();
  // The unit is connected and polled: the adapter has something to close.
  // A reading of the sensors after the connected state is the working
  // unit's first poll (the readings before it belong to the unit's
  // identification, and may be repeated on a loaded machine): a run of
  // polls is on.
  const std::string poll = "SendData - ab 04 41 ee";
  ASSERT_TRUE(WaitUntil([&] {
    const std::string trace = program.Stdout();
    const std::size_t connected = trace.find("\nE_ConnectionProcedure_Device_Connected");
    return connected != std::string::npos && trace.find(poll, connected) != std::string::npos;
  })) << program.Stdout();

  if (c.signal == 0) {
    x.RequestClose(windows.front().id);
  } else {
    ASSERT_EQ(::kill(program.Pid(), c.signal), 0);
  }
  int status = -1;
  ASSERT_TRUE(program.WaitExit(20000, status)) << "the program did not end by itself:\n" << program.Stdout();
  ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal, not by its own close";
  EXPECT_EQ(WEXITSTATUS(status), 0);

  const std::string trace = program.Stdout();
  const std::size_t close = trace.find("\nstart MyMainAppFrame::OnClose");
  const std::size_t workerEnd = trace.find("Exit worker thread: OK");
  const std::size_t destroy = trace.find("worker thread closed, Destroy()");
  ASSERT_NE(close, std::string::npos) << trace;
  ASSERT_NE(workerEnd, std::string::npos) << trace;
  ASSERT_NE(destroy, std::string::npos) << trace;
  EXPECT_LT(close, workerEnd);
  // The run of sensor polls ends with its count, before the closing commands.
  const std::size_t polls = trace.find("\nSensor polls: ", close);
  EXPECT_LT(polls, trace.find("SendData - ab 05 33 00 9d", close)) << trace.substr(close);
  EXPECT_LT(workerEnd, destroy) << "the frame goes only after the worker has ended";

  emulator.Terminate();
  const std::vector<LoggedRequest> requests = RequestsOf(emulator.ErrorOutput());
  ASSERT_GE(requests.size(), 3u);
  const std::vector<std::string> closing = {requests[requests.size() - 3].bytes, requests[requests.size() - 2].bytes,
                                            requests.back().bytes};
  EXPECT_EQ(closing, (std::vector<std::string>{"ab 05 33 00 9d", "ab 05 32 02 9e", "ab 05 74 00 da"}))
      << "unit power off, adapter mode 2, turbo off, and nothing after them\n" << emulator.ErrorOutput();

  const std::string ini = ReadFile(home.ConfigIni());
  if (c.protectedMode != 0) {
    EXPECT_EQ(ini, given) << "a protected config.ini was replaced";
    EXPECT_EQ(std::filesystem::status(home.ConfigIni()).permissions(), mode);
    const std::string errors = program.Stderr();
    EXPECT_NE(errors.find("Voltrane: your options could not be saved: " + home.ConfigIni() + c.told), std::string::npos)
        << errors;
    EXPECT_NE(errors.find(c.remedy + ("\"" + home.ConfigIni() + "\")")), std::string::npos) << errors;
    EXPECT_EQ(errors.find("Check that the folder exists"), std::string::npos) << errors;
    return;
  }
  EXPECT_NE(ini.find("PrivatePolicyAgreement=1\r\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("Version=240\r\n"), std::string::npos) << "written whole at the close";
}

INSTANTIATE_TEST_SUITE_P(EverySide, ProgramCloseTest,
                         ::testing::Values(CloseCase{"Window", 0}, CloseCase{"Sigterm", SIGTERM},
                                           CloseCase{"Sigint", SIGINT}, CloseCase{"Sighup", SIGHUP},
                                           CloseCase{"SigtermWithAReadOnlyConfigIni", SIGTERM, 0444,
                                                     " is read-only, so it was left as it is.", "chmod u+w "},
                                           CloseCase{"SigtermWithAnUnreadableConfigIni", SIGTERM, 0200,
                                                     " is unreadable (its owner may not read it), so it was left as "
                                                     "it is.",
                                                     "chmod u+r "}),
                         [](const ::testing::TestParamInfo<CloseCase>& param) { return param.param.name; });

}  // namespace
