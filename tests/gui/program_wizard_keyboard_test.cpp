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
#include "sensors_page_driving.h"

namespace {

using namespace sensors_page;

// The wizard's bottom row (152 x 30 at y 346): AK's and NEXT's left edges.
constexpr int kRowTop = 346;
constexpr int kAkLeft = 106;
constexpr int kNextLeft = 433;
// The sensors page's SELECTOR CALIBRATION button (218 x 28), in the window.
constexpr int kSelectorButtonX = 786, kSelectorButtonY = kSubPage + 441;

// Waits until a key on a wizard's button is taken rather than swallowed by
// the button's 250 ms click filter: with the sensors page shown, the
// program polls the unit at most once in 10 ms of its own clock, so 30 more
// polls than at the last press span more than 250 ms of it.
bool PastClickFilter(ProgramUnderTest& p) { return p.WaitForPolls(30); }

// The V3 selector wizard, opened by a click as the run's first window, runs
// an AK calibration on keys alone: the wizard takes the keyboard on
// opening with AK focused, Enter chooses it, and NEXT (then SAVE) holds the
// keyboard, its focus seen, at every step. The button that opened the
// wizard, with the pointer still on it, shows its plain look behind it.
TEST(ProgramWizardKeyboard, TheSelectorWizardOpenedByAClickRunsOnKeysAlone) {
  ProgramUnderTest p;
  ASSERT_TRUE(StartOnSensorsPage(p));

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
