// The real program's window as a user sees and drives it: the
// voltrane-emulator program plays the adapter and a unit on a pty, the
// clicks go through the X server at the screen's documented positions, and
// what the screen shows is compared with the generator's pictures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "program_process.h"
#include "screen_pictures.h"
#include "tests/device/e2e_emulator_process.h"
#include "x11_probe.h"

namespace {

const std::string kProgram = std::string(VOLTRANE_BINARY_DIR) + "/voltrane";
const std::string kSensorPoll = "SendData - ab 04 41 ee";

// The program and the emulator, started in a private home, the window found.
class ProgramScreens : public ::testing::Test {
 protected:
  void Start(const std::string& scenario) {
    ASSERT_TRUE(m_x11.Ok()) << "no X display: run under tests/support/xvfb-run.sh";
    m_emulator = std::make_unique<voltrane::test::E2eEmulatorProcess>(
        std::vector<std::string>{"--scenario", scenario, "--commands", "--log"});
    ASSERT_TRUE(m_emulator->Started());
    const std::string pty = m_emulator->ReadLine();
    ASSERT_EQ(pty.rfind("/dev/", 0), 0u) << pty;
    std::filesystem::create_directories(m_home.Path() + "/config/voltrane");
    std::ofstream(m_home.ConfigIni(), std::ios::binary) << "PrivatePolicyAgreement=1\r\nAutoCheckUpdate=0\r\n";
    m_program = std::make_unique<ProgramProcess>(kProgram, m_home.Path(),
                                                 std::map<std::string, std::string>{{"VOLTRANE_TRACE", "1"},
                                                                                    {"VOLTRANE_PORT", pty}});
    ASSERT_TRUE(WaitUntil([&] {
      const auto windows = m_x11.ViewableWindowsOf(m_program->Pid());
      for (const TopWindow& w : windows) {
        if (w.width == 1200 && w.height == 728) {
          m_window = w;
          return true;
        }
      }
      return false;
    })) << "the main window did not appear";
  }
  void TearDown() override {
    if (m_program) {
      ::kill(m_program->Pid(), SIGTERM);
      int status = 0;
      m_program->WaitExit(20000, status);
    }
  }

  bool TraceHas(const std::string& text) const { return m_program->Stdout().find(text) != std::string::npos; }
  // A click at a point of the main window, then the pointer parked in the
  // window's empty corner so no picture shows its hover look.
  void Click(int x, int y) {
    ASSERT_TRUE(m_x11.ClickAt(m_window.x + x, m_window.y + y));
    ASSERT_TRUE(m_x11.ClickAt(m_window.x + 1199, m_window.y + 600)) << "park";
  }
  // Waits until the window's region at (x, y) shows the generated picture.
  ::testing::AssertionResult Shows(int x, int y, const std::string& picture, int timeoutMs = 5000) {
    PictureMatch last;
    const bool ok = WaitUntil(
        [&] {
          last = CompareWithPicture(m_x11, m_window.x + x, m_window.y + y, GeneratedPicture(picture));
          return Matches(last);
        },
        timeoutMs);
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << picture << " at " << x << "," << y << ": " << last.Describe();
  }

  X11Probe m_x11;
  TempHome m_home;
  std::unique_ptr<voltrane::test::E2eEmulatorProcess> m_emulator;
  std::unique_ptr<ProgramProcess> m_program;
  TopWindow m_window;
};

TEST_F(ProgramScreens, TheBottomBarFollowsTheUnitAndTheTabsSwitchPages) {
  Start("v3,advanced,0.4");
  ASSERT_TRUE(WaitUntil([&] { return TraceHas(kSensorPoll); })) << m_program->Stdout();
  EXPECT_TRUE(Shows(907, 698, "main/dev_zirel_v3.png"));
  EXPECT_TRUE(Shows(1125, 698, "main/usb_on.png"));
  EXPECT_TRUE(Shows(699, 698, "main/firm_adv_n.png"));
  EXPECT_TRUE(Shows(20, 114, "main/MENU_STATUS_a.png"));

  Click(229, 129);  // the settings tab
  EXPECT_TRUE(Shows(155, 114, "main/MENU_SETTINGS_a.png"));
  EXPECT_TRUE(Shows(20, 114, "main/MENU_STATUS_n.png"));
  EXPECT_TRUE(Shows(0, 144, "p_settings/bg.png"));

  // The unit taken away: the bottom bar shows no device and no firmware.
  ASSERT_TRUE(m_emulator->Command("unit none"));
  EXPECT_TRUE(Shows(907, 698, "main/dev_none.png", 15000));
  EXPECT_TRUE(Shows(699, 698, "main/firm_none_n.png"));
}

TEST_F(ProgramScreens, DraggingTheTitleBandMovesTheWindowByThePointersPath) {
  Start("v3,advanced,0.4");
  const int x0 = m_window.x;
  const int y0 = m_window.y;
  ASSERT_TRUE(m_x11.DragFrom(x0 + 900, y0 + 60, x0 + 860, y0 + 40));
  ASSERT_TRUE(WaitUntil([&] {
    for (const TopWindow& w : m_x11.ViewableWindowsOf(m_program->Pid())) {
      if (w.width == 1200 && w.x == x0 - 40 && w.y == y0 - 20) return true;
    }
    return false;
  }, 5000)) << "the window did not follow the drag";
}

TEST_F(ProgramScreens, TheExitButtonClosesTheProgramAsTheWindowsCloseDoes) {
  Start("v3,advanced,0.4");
  ASSERT_TRUE(WaitUntil([&] { return TraceHas(kSensorPoll); }));
  ASSERT_TRUE(m_x11.ClickAt(m_window.x + 1173, m_window.y + 9));
  int status = -1;
  ASSERT_TRUE(m_program->WaitExit(20000, status)) << m_program->Stdout();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(TraceHas("Exit button pressed"));
  m_program.reset();
}

}  // namespace
