// The real program's window as a user sees and drives it: the
// voltrane-emulator program plays the adapter and a unit on a pty, the
// clicks go through the X server at the screen's documented positions, and
// what the screen shows is compared with the generator's pictures.
#include <gtest/gtest.h>

#include <string>

#include "program_under_test.h"

namespace {

TEST(ProgramScreens, TheBottomBarFollowsTheUnitAndTheTabsSwitchPages) {
  ProgramUnderTest p;
  ASSERT_TRUE(p.Start({})) << p.Error();
  ASSERT_TRUE(p.WaitForUnit()) << p.Trace();
  EXPECT_TRUE(p.Shows(907, 698, "main/dev_zirel_v3.png"));
  EXPECT_TRUE(p.Shows(1125, 698, "main/usb_on.png"));
  EXPECT_TRUE(p.Shows(699, 698, "main/firm_adv_n.png"));
  EXPECT_TRUE(p.Shows(20, 114, "main/MENU_STATUS_a.png"));

  ASSERT_TRUE(p.Click(229, 129));  // the settings tab
  EXPECT_TRUE(p.Shows(155, 114, "main/MENU_SETTINGS_a.png"));
  EXPECT_TRUE(p.Shows(20, 114, "main/MENU_STATUS_n.png"));

  // The unit taken away: the bottom bar shows no device and no firmware.
  ASSERT_TRUE(p.EmulatorCommand("unit none"));
  EXPECT_TRUE(p.Shows(907, 698, "main/dev_none.png", 15000));
  EXPECT_TRUE(p.Shows(699, 698, "main/firm_none_n.png"));
  EXPECT_TRUE(p.Stop());
}

TEST(ProgramScreens, DraggingTheTitleBandMovesTheWindowByThePointersPath) {
  ProgramUnderTest p;
  ASSERT_TRUE(p.Start({})) << p.Error();
  const int x0 = p.Window().x;
  const int y0 = p.Window().y;
  ASSERT_TRUE(p.X11().DragFrom(x0 + 900, y0 + 60, x0 + 860, y0 + 40));
  EXPECT_TRUE(WaitUntil([&] {
    for (const TopWindow& w : p.X11().ViewableWindowsOf(p.Program()->Pid())) {
      if (w.width == 1200 && w.x == x0 - 40 && w.y == y0 - 20) return true;
    }
    return false;
  }, 5000)) << "the window did not follow the drag";
}

TEST(ProgramScreens, TheExitButtonClosesTheProgramAsTheWindowsCloseDoes) {
  ProgramUnderTest p;
  ASSERT_TRUE(p.Start({})) << p.Error();
  ASSERT_TRUE(p.WaitForUnit()) << p.Trace();
  ASSERT_TRUE(p.X11().ClickAt(p.Window().x + 1173, p.Window().y + 9));
  int status = -1;
  ASSERT_TRUE(p.Program()->WaitExit(20000, status)) << p.Trace();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(p.TraceHas("Exit button pressed"));
  // The closing commands reached the unit and the adapter.
  p.Stop();
  const auto requests = p.Requests();
  ASSERT_GE(requests.size(), 3u);
  EXPECT_EQ(requests.back().bytes, "ab 05 74 00 da");
}

}  // namespace
