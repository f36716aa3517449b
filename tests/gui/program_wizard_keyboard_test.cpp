// The real program's calibration wizards worked with the keyboard alone:
// a click through the X server opens the wizard, as the first window of
// the run, and leaves the pointer where it clicked, on the main window;
// every key after that goes through the X server to whatever window has
// the keyboard.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "program_under_test.h"

namespace {

constexpr int kPage = 144;            // the page host's top in the window
constexpr int kSubPage = kPage + 50;  // the V3 sub-page's top
const std::string kQuietConfig = "PrivatePolicyAgreement=1\r\nAutoCheckUpdate=0\r\nSounds=0\r\n";

constexpr int kWizardWidth = 615;
constexpr int kWizardHeight = 397;
// The wizard's bottom row (152 x 30 at y 346): AK's and NEXT's left edges.
constexpr int kRowTop = 346;
constexpr int kAkLeft = 106;
constexpr int kNextLeft = 433;
// The sensors page's SELECTOR CALIBRATION button (218 x 28), in the window.
constexpr int kSelectorButtonX = 786, kSelectorButtonY = kSubPage + 441;

bool Hands(ProgramUnderTest& p, const std::string& command) {
  return p.EmulatorCommand(command) && p.WaitForPolls(3);
}

// Waits until a key on a wizard's button is taken rather than swallowed by
// the button's 250 ms click filter: with the sensors page shown, the
// program polls the unit at most once in 10 ms of its own clock, so 30 more
// polls than at the last press span more than 250 ms of it.
bool PastClickFilter(ProgramUnderTest& p) { return p.WaitForPolls(30); }

bool OpenSensorsPage(ProgramUnderTest& p) {
  return p.Click(304 + 74, 114 + 15) && p.Shows(304, 114, "main/MENU_SENSORS_a.png");
}

::testing::AssertionResult WizardShows(ProgramUnderTest& p, const TopWindow& wizard, int x, int y,
                                       const std::string& picture, int timeoutMs = 10000) {
  return p.Shows(wizard.x - p.Window().x + x, wizard.y - p.Window().y + y, picture, timeoutMs);
}

bool WizardGone(ProgramUnderTest& p, int timeoutMs = 20000) {
  return WaitUntil([&] { return !p.WaitForWindow(kWizardWidth, kWizardHeight, 0); }, timeoutMs);
}

// The V3 selector wizard, opened by a click as the run's first window, runs
// an AK calibration on keys alone: the wizard takes the keyboard on
// opening with AK focused, Enter chooses it, and NEXT (then SAVE) holds the
// keyboard, its focus seen, at every step. The button that opened the
// wizard, with the pointer still on it, shows its plain look behind it.
TEST(ProgramWizardKeyboard, TheSelectorWizardOpenedByAClickRunsOnKeysAlone) {
  ProgramUnderTest p;
  ProgramUnderTest::Options options;
  options.configIni = kQuietConfig;
  ASSERT_TRUE(p.Start(options)) << p.Error();
  ASSERT_TRUE(p.WaitForUnit()) << p.Trace();
  ASSERT_TRUE(p.EmulatorCommand("trigger 0"));
  ASSERT_TRUE(Hands(p, "selector safe"));
  ASSERT_TRUE(OpenSensorsPage(p));

  // A click that leaves the pointer on the button.
  ASSERT_TRUE(p.X11().ClickAt(p.Window().x + kSelectorButtonX + 109, p.Window().y + kSelectorButtonY + 14));
  const std::optional<TopWindow> wizard = p.WaitForWindow(kWizardWidth, kWizardHeight, 10000);
  ASSERT_TRUE(wizard) << p.Trace();
  EXPECT_TRUE(WizardShows(p, *wizard, 30, 69, "f_calib_sel/sel_cali_choice_notext.png"));
  EXPECT_TRUE(p.Shows(kSelectorButtonX, kSelectorButtonY, "p_sensors/btn_sel_cali_w_n.png"))
      << "the button behind the wizard kept its pointer-over look";
  ASSERT_TRUE(WizardShows(p, *wizard, kAkLeft, kRowTop, "f_calib_sel/btn_ak_ro.png")) << "AK has not the focus";

  ASSERT_TRUE(p.X11().PressKey("Return"));
  ASSERT_TRUE(WizardShows(p, *wizard, 30, 69, "f_calib_sel/sel_cali_ak_step1_notext.png")) << p.Trace();

  // AK: SAFE, AUTO, SEMI, then AUTO again with SAVE.
  const struct {
    const char* hands;
    const char* button;       // NEXT's focused look before the key
    const char* nextPicture;  // the step's picture after it, null for the end
  } steps[] = {
      {"selector safe", "f_calib_sel/btn_next_ro.png", "f_calib_sel/sel_cali_ak_step2_notext.png"},
      {"selector auto", "f_calib_sel/btn_next_ro.png", "f_calib_sel/sel_cali_ak_step3_notext.png"},
      {"selector semi", "f_calib_sel/btn_next_ro.png", "f_calib_sel/sel_cali_ak_step2_notext.png"},
      {"selector auto", "f_calib_sel/btn_save_ro.png", nullptr},
  };
  for (const auto& step : steps) {
    ASSERT_TRUE(Hands(p, step.hands));
    ASSERT_TRUE(WizardShows(p, *wizard, kNextLeft, kRowTop, step.button)) << step.hands << ": no focus seen";
    ASSERT_TRUE(PastClickFilter(p));
    ASSERT_TRUE(p.X11().PressKey("Return"));
    if (step.nextPicture) {
      ASSERT_TRUE(WizardShows(p, *wizard, 30, 69, step.nextPicture)) << step.hands << "\n" << p.Trace();
    }
  }
  ASSERT_TRUE(p.WaitForTrace("status line: Selector calibration completed.", 30000)) << p.Trace();
  EXPECT_TRUE(WizardGone(p)) << "the wizard stayed open after the calibration";

  ASSERT_TRUE(p.Stop());
  const std::vector<LoggedRequest> requests = p.Requests();
  bool typeWritten = false;
  for (const LoggedRequest& r : requests) {
    if (r.bytes.rfind("ab 06 77 41 ", 0) == 0 && r.bytes.size() >= 17) {
      typeWritten = true;
      EXPECT_FALSE(std::stoi(r.bytes.substr(12, 2), nullptr, 16) & 0x40) << "an AK selector's point carries no type bit";
    }
  }
  EXPECT_TRUE(typeWritten) << "no switching point was written";
}

}  // namespace
