// The real program's dialogs answered with the keyboard alone: keys go
// through the X server (xdotool) while the pointer rests on the main
// window, where the last click left it, never on the dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "program_under_test.h"

namespace {

constexpr int kPage = 144;  // the page host's top in the window
constexpr int kSettingsTabX = 229, kSettingsTabY = 129;
// The settings page's Save and Defaults buttons, centres (window positions).
constexpr int kSaveX = 30 + 51, kSaveY = kPage + 508 + 14;
constexpr int kDefaultsX = 257 + 101, kDefaultsY = kPage + 508 + 14;
// The question and the error box; in the question YES's centre and NO's
// top-left corner.
constexpr int kBoxWidth = 341, kBoxHeight = 163;
const int kYesInBox[] = {37 + 58, 120 + 15};
const int kNoInBox[] = {188, 120};

// The statistics tab; the statistics page's resets of the rate of fire
// (it asks nothing) and of everything, centres; and the writes of one
// reset of everything (rate of fire, semi duration, temperature, current,
// voltage).
constexpr int kStatisticsTabX = 452 + 81, kStatisticsTabY = 114 + 15;
constexpr int kResetRofX = 1094 + 48, kResetRofY = kPage + 51 + 14;
constexpr int kResetAllX = 1094 + 48, kResetAllY = kPage + 498 + 14;
constexpr std::size_t kResetAllWrites = 3 + 6 + 4 + 6 + 6;

// The sensors tab, and the right arrow beside a V3 unit's first selector
// point, which shows the selector warning first; the warning's size and
// OK's top-left corner in it.
constexpr int kSensorsTabX = 304 + 74, kSensorsTabY = 114 + 15;
constexpr int kPointRightArrowX = 625 + 251 + 52 + 6, kPointRightArrowY = kPage + 50 + 250 + 52 + 10;
constexpr int kWarningWidth = 340, kWarningHeight = 238;
const int kCancelInWarning[] = {11, 196};

const std::string kAutomaticSaving = "PrivatePolicyAgreement=1\r\nAutoCheckUpdate=0\r\nAutoSave=1\r\n";
const std::string kManualSaving = "PrivatePolicyAgreement=1\r\nAutoCheckUpdate=0\r\nAutoSave=0\r\n";

::testing::AssertionResult OpenSettings(ProgramUnderTest& p) {
  ::testing::AssertionResult shown = ::testing::AssertionFailure() << "no click";
  // A click before the interface has taken in the unit may be lost: repeated.
  for (int attempt = 0; attempt < 4 && !shown; ++attempt) {
    if (!p.Click(kSettingsTabX, kSettingsTabY)) return ::testing::AssertionFailure() << "no click";
    shown = p.Shows(155, 114, "main/MENU_SETTINGS_a.png", 2500);
  }
  return shown;
}

// The program started with a unit and automatic saving, on its settings page.
::testing::AssertionResult StartOnSettingsPage(ProgramUnderTest& p) {
  ProgramUnderTest::Options options;
  options.configIni = kAutomaticSaving;
  if (!p.Start(options)) return ::testing::AssertionFailure() << p.Error();
  if (!p.WaitForUnit()) return ::testing::AssertionFailure() << "no unit: " << p.Trace();
  return OpenSettings(p);
}

bool BoxGone(ProgramUnderTest& p) {
  return WaitUntil(
      [&] {
        const auto windows = p.X11().ViewableWindowsOf(p.Program()->Pid());
        return std::none_of(windows.begin(), windows.end(),
                            [](const TopWindow& w) { return w.width == kBoxWidth && w.height == kBoxHeight; });
      },
      5000);
}

// Waits until `button` (its top-left corner in `box`) shows its focused
// look, `picture`: the keys that follow start from there.
::testing::AssertionResult FocusedIn(ProgramUnderTest& p, const TopWindow& box, const int (&button)[2],
                                     const std::string& picture) {
  return p.Shows(box.x - p.Window().x + button[0], box.y - p.Window().y + button[1], picture);
}
::testing::AssertionResult StartsOnNo(ProgramUnderTest& p, const TopWindow& box) {
  return FocusedIn(p, box, kNoInBox, "d_yesno/n_ro.png");
}

bool Sent(ProgramUnderTest& p, const std::string& frameStart) { return p.TraceHas("SendData - " + frameStart); }

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// A page's tab: its centre, and where its active picture shows.
struct Tab {
  int x, y;
  int pictureX, pictureY;
  const char* picture;
};
const Tab kSettingsTab{kSettingsTabX, kSettingsTabY, 155, 114, "main/MENU_SETTINGS_a.png"};
const Tab kSensorsTab{kSensorsTabX, kSensorsTabY, 304, 114, "main/MENU_SENSORS_a.png"};
const Tab kStatisticsTab{kStatisticsTabX, kStatisticsTabY, 452, 114, "main/MENU_STATISTICS_a.png"};

::testing::AssertionResult Open(ProgramUnderTest& p, const Tab& tab) {
  if (!p.Click(tab.x, tab.y)) return ::testing::AssertionFailure() << "no click";
  return p.Shows(tab.pictureX, tab.pictureY, tab.picture);
}

// The EEPROM writes in the trace other than the rate of fire's reset.
std::size_t SettingsWrites(ProgramUnderTest& p) {
  const std::string trace = p.Trace();
  std::size_t writes = Count(trace, "SendData - ab 06 77 ");
  for (const char* rof : {"34 00", "36 00", "35 ff"}) writes -= Count(trace, std::string("SendData - ab 06 77 ") + rof);
  return writes;
}

// A request made now that reaches the unit whatever was answered before,
// waited for until it is served: the rate of fire's reset on the statistics
// page (it asks nothing). The unit's requests are served in order, so
// whatever an earlier answer asked for has reached the wire by then; `back`
// is shown again afterwards.
::testing::AssertionResult LaterRequestServed(ProgramUnderTest& p, const Tab& back) {
  const std::string done = "status line: Reset statistics (Rate of fire) has been finished successfully.";
  if (!p.WaitForTrace("statistics view:")) return ::testing::AssertionFailure() << "no statistics";
  const std::size_t before = Count(p.Trace(), done);
  if (::testing::AssertionResult shown = Open(p, kStatisticsTab); !shown) return shown;
  if (!p.Click(kResetRofX, kResetRofY)) return ::testing::AssertionFailure() << "no click on the reset";
  if (!WaitUntil([&] { return Count(p.Trace(), done) == before + 1; }, 10000)) {
    return ::testing::AssertionFailure() << "the rate of fire's reset was not served:\n" << p.Trace();
  }
  if (!Sent(p, "ab 06 77 34 00")) return ::testing::AssertionFailure() << "the reset wrote nothing:\n" << p.Trace();
  return Open(p, back);
}

// The question about the default settings, answered by keys alone: it
// starts on NO, so Enter and Space answer No, as Escape does; Tab moves to
// YES, and Space there answers Yes.
TEST(ProgramKeyboard, AYesNoQuestionIsAnsweredWithTheKeyboardAlone) {
  ProgramUnderTest p;
  ASSERT_TRUE(StartOnSettingsPage(p));

  struct Answer {
    std::vector<std::string> keys;
    bool yes;
  };
  const Answer answers[] = {{{"Return"}, false}, {{"space"}, false}, {{"Escape"}, false}, {{"Tab", "space"}, true}};
  for (const Answer& answer : answers) {
    ASSERT_TRUE(p.Click(kDefaultsX, kDefaultsY));
    const std::optional<TopWindow> box = p.WaitForWindow(kBoxWidth, kBoxHeight);
    ASSERT_TRUE(box.has_value()) << "no question";
    ASSERT_TRUE(StartsOnNo(p, *box));
    ASSERT_TRUE(p.X11().PressKeys(answer.keys));
    EXPECT_TRUE(BoxGone(p)) << answer.keys.front() << ": the question stayed";
    if (answer.yes) {
      EXPECT_TRUE(p.WaitForTrace("status line: Default settings loaded successfully.")) << p.Trace();
    } else {
      ASSERT_TRUE(LaterRequestServed(p, kSettingsTab));
      EXPECT_EQ(SettingsWrites(p), 0u) << answer.keys.front() << ": written after No";
    }
  }
  EXPECT_TRUE(p.Stop());
}

// RESET ALL on the statistics page: Enter alone answers No and nothing
// reaches the unit; Tab then Enter, or a click on YES, resets.
TEST(ProgramKeyboard, AStrayEnterInTheResetQuestionResetsNothing) {
  ProgramUnderTest p;
  ASSERT_TRUE(p.Start({})) << p.Error();
  ASSERT_TRUE(p.WaitForUnit()) << p.Trace();
  ASSERT_TRUE(p.WaitForTrace("statistics view:")) << p.Trace();
  ASSERT_TRUE(p.Click(kStatisticsTabX, kStatisticsTabY));
  ASSERT_TRUE(p.Shows(452, 114, "main/MENU_STATISTICS_a.png"));
  const std::string allDone = "status line: Reset statistics has been finished successfully.";

  ASSERT_TRUE(p.Click(kResetAllX, kResetAllY));
  std::optional<TopWindow> box = p.WaitForWindow(kBoxWidth, kBoxHeight);
  ASSERT_TRUE(box.has_value()) << "no question before resetting";
  ASSERT_TRUE(StartsOnNo(p, *box));
  ASSERT_TRUE(p.X11().PressKey("Return"));
  EXPECT_TRUE(BoxGone(p)) << "Enter: the question stayed";
  // The rate of fire's reset asks nothing; the unit's requests are served
  // in order, so a reset of everything after the Enter would be done first.
  ASSERT_TRUE(p.Click(kResetRofX, kResetRofY));
  ASSERT_TRUE(p.WaitForTrace("status line: Reset statistics (Rate of fire) has been finished successfully."))
      << p.Trace();
  EXPECT_FALSE(p.TraceHas(allDone)) << "reset after Enter";

  ASSERT_TRUE(p.Click(kResetAllX, kResetAllY));
  box = p.WaitForWindow(kBoxWidth, kBoxHeight);
  ASSERT_TRUE(box.has_value());
  ASSERT_TRUE(StartsOnNo(p, *box));
  ASSERT_TRUE(p.X11().PressKeys({"Tab", "Return"}));
  EXPECT_TRUE(BoxGone(p)) << "Tab, Enter: the question stayed";
  ASSERT_TRUE(p.WaitForTrace(allDone, 10000)) << p.Trace();

  ASSERT_TRUE(p.Click(kResetAllX, kResetAllY));
  box = p.WaitForWindow(kBoxWidth, kBoxHeight);
  ASSERT_TRUE(box.has_value());
  ASSERT_TRUE(p.ClickIn(*box, kYesInBox[0], kYesInBox[1]));
  EXPECT_TRUE(BoxGone(p)) << "a click on YES: the question stayed";
  ASSERT_TRUE(WaitUntil([&] { return Count(p.Trace(), allDone) == 2; }, 10000)) << p.Trace();

  // On the unit: the rate of fire's three writes first, then one reset of
  // everything for each Yes.
  ASSERT_TRUE(p.Stop());
  std::vector<std::string> writes;
  for (const LoggedRequest& r : p.Requests()) {
    if (r.bytes.rfind("ab 06 77 ", 0) == 0) writes.push_back(r.bytes.substr(9, 5));
  }
  ASSERT_EQ(writes.size(), 3 + 2 * kResetAllWrites);
  EXPECT_EQ(std::vector<std::string>(writes.begin(), writes.begin() + 3),
            (std::vector<std::string>{"34 00", "36 00", "35 ff"}));
}

// The selector warning starts on CANCEL, so Enter alone changes nothing.
// Its three stops (DON'T SHOW AGAIN, CANCEL, OK) tell the directions apart,
// which a question's two buttons cannot: from CANCEL, Shift+Tab reaches the
// tick box (Tab would reach OK, and Space there would accept unticked), and
// Tab twice from there reaches OK.
TEST(ProgramKeyboard, ShiftTabMovesBackThroughTheSelectorWarning) {
  ProgramUnderTest p;
  ProgramUnderTest::Options options;
  options.configIni = "PrivatePolicyAgreement=1\r\nAutoCheckUpdate=0\r\nSounds=0\r\nFineCalibrationWarning=1\r\n";
  ASSERT_TRUE(p.Start(options)) << p.Error();
  ASSERT_TRUE(p.WaitForUnit()) << p.Trace();
  ASSERT_TRUE(p.Click(kSensorsTabX, kSensorsTabY));
  ASSERT_TRUE(p.Shows(304, 114, "main/MENU_SENSORS_a.png"));
  const std::string saved = "status line: Settings saved successfully.";

  struct Answer {
    std::vector<std::string> keys;
    bool accepted;
  };
  const Answer answers[] = {{{"Return"}, false}, {{"shift+Tab", "space", "Tab", "Tab", "Return"}, true}};
  for (const Answer& answer : answers) {
    ASSERT_TRUE(p.Click(kPointRightArrowX, kPointRightArrowY));
    const std::optional<TopWindow> warning = p.WaitForWindow(kWarningWidth, kWarningHeight, 10000);
    ASSERT_TRUE(warning.has_value()) << "no warning: " << p.Trace();
    ASSERT_TRUE(FocusedIn(p, *warning, kCancelInWarning, "d_sel_warn/btn_cancel_ro.png"));
    ASSERT_TRUE(p.X11().PressKeys(answer.keys));
    EXPECT_TRUE(WaitUntil([&] { return !p.WaitForWindow(kWarningWidth, kWarningHeight, 0); }, 5000))
        << answer.keys.size() << " keys: the warning stayed";
    if (answer.accepted) {
      EXPECT_TRUE(p.WaitForTrace(saved)) << p.Trace();
    } else {
      ASSERT_TRUE(LaterRequestServed(p, kSensorsTab));
      EXPECT_FALSE(p.TraceHas(saved)) << "saved after CANCEL";
      EXPECT_EQ(SettingsWrites(p), 0u) << "written after CANCEL";
    }
  }
  ASSERT_TRUE(p.Stop());
  std::ifstream configFile(p.Home() + "/config/voltrane/config.ini", std::ios::binary);
  const std::string config((std::istreambuf_iterator<char>(configFile)), std::istreambuf_iterator<char>());
  EXPECT_NE(config.find("FineCalibrationWarning=0"), std::string::npos) << "the tick box was not ticked:\n" << config;
}

// The error box of a save without a unit: Enter presses ABORT, the waiting
// save is dropped and the status line says so.
TEST(ProgramKeyboard, TheErrorBoxIsAbortedWithTheKeyboardAlone) {
  ProgramUnderTest p;
  ProgramUnderTest::Options options;
  options.scenario = "none";
  options.configIni = kManualSaving;
  ASSERT_TRUE(p.Start(options)) << p.Error();
  ASSERT_TRUE(OpenSettings(p));
  for (const char* key : {"Return", "Escape"}) {
    ASSERT_TRUE(p.Click(kSaveX, kSaveY));
    ASSERT_TRUE(p.WaitForWindow(kBoxWidth, kBoxHeight).has_value()) << "no error box: " << p.Trace();
    ASSERT_TRUE(p.X11().PressKey(key));
    EXPECT_TRUE(BoxGone(p)) << key << ": the error box stayed";
  }
  EXPECT_TRUE(p.WaitForTrace("status line: Last operation aborted.")) << p.Trace();
  EXPECT_TRUE(p.Stop());
}

// A question opened by a click holds the pointer in its grab, so no leave
// reaches the button under the pointer: the button that opened it shows
// its plain look behind the question all the same.
TEST(ProgramKeyboard, TheButtonThatOpenedAQuestionShowsItsPlainLookBehindIt) {
  ProgramUnderTest p;
  ASSERT_TRUE(StartOnSettingsPage(p));

  // A click that leaves the pointer on LOAD DEFAULT SETTINGS.
  ASSERT_TRUE(p.X11().ClickAt(p.Window().x + kDefaultsX, p.Window().y + kDefaultsY));
  const std::optional<TopWindow> box = p.WaitForWindow(kBoxWidth, kBoxHeight);
  ASSERT_TRUE(box.has_value()) << "no question";
  EXPECT_TRUE(p.Shows(257, kPage + 508, "p_settings/s3_btn_resdef_n.png"))
      << "the button behind the question kept its pointer-over look";
  ASSERT_TRUE(p.X11().PressKey("Escape"));
  EXPECT_TRUE(BoxGone(p)) << "Escape: the question stayed";
  EXPECT_TRUE(p.Stop());
}

}  // namespace
