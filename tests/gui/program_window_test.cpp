// Starts the real program on the test's own X server and checks what a user
// sees: the one main window, its kind for the screen size, and the refusal
// of a second start.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <fstream>

#include "program_process.h"
#include "screen_pictures.h"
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

// No window manager places or maximises the frame here: the program itself
// keeps it on the screen, as large as the screen and the design allow, and
// the bottom bar with the status line in sight without scrolling.
TEST_F(ProgramWindowTest, StatusLineInSightOnSmallScreen) {
  ASSERT_LT(m_x11.ScreenWidth(), 1200) << "run this case on a 1024 x 768 screen";
  std::filesystem::create_directories(m_home.Path() + "/config/voltrane");
  // The update check at start-up fails against the closed loopback port
  // and says so on the status line.
  std::ofstream(m_home.ConfigIni(), std::ios::binary) << "PrivatePolicyAgreement=1\r\nAutoCheckUpdate=1\r\n";
  ProgramProcess program(kProgram, m_home.Path(),
                         {{"VOLTRANE_TRACE", "1"}, {"VOLTRANE_PORT", "emulator:v3,advanced,0.4"}});
  TopWindow frame = WaitForMainWindow(program);
  EXPECT_GE(frame.x, 0);
  EXPECT_GE(frame.y, 0);
  EXPECT_LE(frame.x + frame.width, m_x11.ScreenWidth());
  EXPECT_LE(frame.y + frame.height, m_x11.ScreenHeight());
  EXPECT_EQ(frame.width, m_x11.ScreenWidth()) << "as wide as the screen";
  EXPECT_EQ(frame.height, 728) << "the design's height, which the screen holds";

  // The firmware button of the bottom bar, whole, once the unit is read.
  PictureMatch firmware;
  EXPECT_TRUE(WaitUntil([&] {
    firmware = CompareWithPicture(m_x11, frame.x + 699, frame.y + 698, GeneratedPicture("main/firm_adv_n.png"));
    return Matches(firmware);
  })) << firmware.Describe() << "\n" << program.Stdout();

  // The status line's text, yellow on the bar at (35, 704).
  ASSERT_TRUE(WaitUntil([&] { return program.Stdout().find("status line: Internet not connected.") !=
                                     std::string::npos; }))
      << program.Stdout();
  int yellow = 0;
  EXPECT_TRUE(WaitUntil([&] {
    const std::vector<unsigned char> line = m_x11.Grab(frame.x + 35, frame.y + 700, 300, 26);
    yellow = 0;
    for (std::size_t i = 0; i + 2 < line.size(); i += 3) {
      if (line[i] > 180 && line[i + 1] > 140 && line[i + 2] < 90) ++yellow;
    }
    return yellow > 40;
  })) << "yellow pixels of the status text: " << yellow;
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
