// Starts the real program on the test's own X server and checks what a user
// sees: the one main window, its kind for the screen size, and the refusal
// of a second start.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <fstream>

#include "program_process.h"
#include "x11_probe.h"

namespace {

const std::string kProgram = std::string(VOLTRANE_BINARY_DIR) + "/voltrane";

class ProgramWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_x11.Ok()) << "no X display: run under tests/support/xvfb-run.sh"; }

  // The program's single viewable window titled "Voltrane", once it is up.
  TopWindow WaitForMainWindow(ProgramProcess& program) {
    std::vector<TopWindow> windows;
    EXPECT_TRUE(WaitUntil([&] {
      windows = m_x11.ViewableWindowsOf(program.Pid());
      return !windows.empty();
    })) << "the program showed no window; its output:\n"
        << program.Stdout();
    EXPECT_EQ(windows.size(), 1u) << "exactly one window";
    return windows.empty() ? TopWindow{} : windows.front();
  }

  void CloseAndExpectExit(ProgramProcess& program, Window window) {
    m_x11.RequestClose(window);
    int status = -1;
    ASSERT_TRUE(program.WaitExit(20000, status)) << "the program did not end after its window was closed";
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }

  X11Probe m_x11;
  TempHome m_home;
};

TEST_F(ProgramWindowTest, BorderlessOnLargeScreenAndSecondStartRefused) {
  ASSERT_GE(m_x11.ScreenWidth(), 1200);
  ASSERT_GE(m_x11.ScreenHeight(), 768);
  // The agreements accepted: the first run's dialogs have tests of their own.
  std::filesystem::create_directories(m_home.Path() + "/config/voltrane");
  std::ofstream(m_home.ConfigIni(), std::ios::binary) << "PrivatePolicyAgreement=1\r\nAutoCheckUpdate=0\r\n";
  ProgramProcess first(kProgram, m_home.Path(), {{"VOLTRANE_TRACE", "1"}});
  TopWindow frame = WaitForMainWindow(first);
  EXPECT_EQ(frame.title, "Voltrane");
  EXPECT_EQ(frame.width, 1200);
  EXPECT_EQ(frame.height, 728);
  ASSERT_TRUE(frame.motifDecorations.has_value()) << "the borderless kind asks for no decorations";
  EXPECT_EQ(*frame.motifDecorations, 0);

  ProgramProcess second(kProgram, m_home.Path(), {{"VOLTRANE_TRACE", "1"}});
  std::vector<TopWindow> refusal;
  ASSERT_TRUE(WaitUntil([&] {
    refusal = m_x11.ViewableWindowsOf(second.Pid());
    return !refusal.empty();
  })) << second.Stdout();
  ASSERT_EQ(refusal.size(), 1u);
  EXPECT_EQ(refusal[0].title, "Voltrane");
  EXPECT_LT(refusal[0].width, 1200) << "a message box, not a second main window";
  EXPECT_NE(second.Stdout().find("Another program instance is already running, aborting..."), std::string::npos);

  m_x11.RequestClose(refusal[0].id);
  int status = -1;
  ASSERT_TRUE(second.WaitExit(20000, status)) << "the refused start did not end";
  EXPECT_TRUE(first.Running()) << "the first instance goes on undisturbed";
  EXPECT_EQ(m_x11.ViewableWindowsOf(first.Pid()).size(), 1u);

  CloseAndExpectExit(first, frame.id);
  EXPECT_NE(first.Stdout().find("Exit worker thread: OK"), std::string::npos) << first.Stdout();
}

TEST_F(ProgramWindowTest, ResizableOnSmallScreen) {
  ASSERT_LT(m_x11.ScreenWidth(), 1200) << "run this case on a 1024 x 768 screen";
  std::filesystem::create_directories(m_home.Path() + "/config/voltrane");
  std::ofstream(m_home.ConfigIni(), std::ios::binary) << "PrivatePolicyAgreement=1\r\nAutoCheckUpdate=0\r\n";
  ProgramProcess program(kProgram, m_home.Path(), {});
  TopWindow frame = WaitForMainWindow(program);
  EXPECT_EQ(frame.title, "Voltrane");
  EXPECT_TRUE(!frame.motifDecorations.has_value() || *frame.motifDecorations != 0) << "caption and border wanted";
  ASSERT_TRUE(frame.minSize.has_value());
  ASSERT_TRUE(frame.maxSize.has_value());
  EXPECT_EQ(*frame.minSize, std::make_pair(320, 240));
  EXPECT_EQ(*frame.maxSize, std::make_pair(1200, 728));
  CloseAndExpectExit(program, frame.id);
}

TEST_F(ProgramWindowTest, TraceSilentUnlessAskedAndConfigKeptAcrossRuns) {
  std::filesystem::create_directories(m_home.Path() + "/config/voltrane");
  {
    std::ofstream ini(m_home.ConfigIni(), std::ios::binary);
    ini << "PrivatePolicyAgreement=1\r\nRunTime=90061\r\nAutoCheckUpdate=0\r\n";
  }
  ProgramProcess program(kProgram, m_home.Path(), {});
  TopWindow frame = WaitForMainWindow(program);
  CloseAndExpectExit(program, frame.id);
  EXPECT_EQ(program.Stdout(), "") << "no trace line reaches standard output";

  std::ifstream ini(m_home.ConfigIni(), std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(ini)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("PrivatePolicyAgreement=1\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Version=240\r\n"), std::string::npos) << "the store is written whole at close";
}

TEST_F(ProgramWindowTest, UnreadableReportQueueIsTracedAndStartUpGoesOn) {
  std::filesystem::create_directories(m_home.Path() + "/cache/voltrane/_vlt");  // a folder where the file belongs
  std::filesystem::create_directories(m_home.Path() + "/config/voltrane");
  std::ofstream(m_home.ConfigIni(), std::ios::binary) << "PrivatePolicyAgreement=1\r\nAutoCheckUpdate=0\r\n";
  ProgramProcess program(kProgram, m_home.Path(), {{"VOLTRANE_TRACE", "1"}});
  TopWindow frame = WaitForMainWindow(program);
  CloseAndExpectExit(program, frame.id);
  const std::string trace = program.Stdout();
  EXPECT_NE(trace.find("\nUnable to load reportsData"), std::string::npos) << trace;
  EXPECT_NE(trace.find("\nconfig loaded successfully\nconfig analize end"), std::string::npos) << trace;
}

}  // namespace
