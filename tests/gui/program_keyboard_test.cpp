// The real program's dialogs answered with the keyboard alone: keys go
// through the X server (xdotool) while the pointer rests on the main
// window, where the last click left it, never on the dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "program_under_test.h"

namespace {

constexpr int kPage = 144;  // the page host's top in the window
constexpr int kSettingsTabX = 229, kSettingsTabY = 129;
// The settings page's Save and Defaults buttons, centres (window positions).
constexpr int kSaveX = 30 + 51, kSaveY = kPage + 508 + 14;
constexpr int kDefaultsX = 257 + 101, kDefaultsY = kPage + 508 + 14;
// The question and the error box.
constexpr int kBoxWidth = 341, kBoxHeight = 163;

// A burst option (5 rounds) of the settings page, centre.
constexpr int kBurst5X = 28 + 387 + 8, kBurst5Y = kPage + 271 + 7 + 16;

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

bool BoxGone(ProgramUnderTest& p) {
  return WaitUntil(
      [&] {
        const auto windows = p.X11().ViewableWindowsOf(p.Program()->Pid());
        return std::none_of(windows.begin(), windows.end(),
                            [](const TopWindow& w) { return w.width == kBoxWidth && w.height == kBoxHeight; });
      },
      5000);
}

bool Sent(ProgramUnderTest& p, const std::string& frameStart) { return p.TraceHas("SendData - " + frameStart); }

// The question about the default settings: Tab and Enter answer No (the
// focus starts on YES), Escape answers No, Enter alone answers Yes.
TEST(ProgramKeyboard, AYesNoQuestionIsAnsweredWithTheKeyboardAlone) {
  ProgramUnderTest p;
  ProgramUnderTest::Options options;
  options.configIni = kAutomaticSaving;
  ASSERT_TRUE(p.Start(options)) << p.Error();
  ASSERT_TRUE(p.WaitForUnit()) << p.Trace();
  ASSERT_TRUE(OpenSettings(p));

  struct Answer {
    std::vector<std::string> keys;
    bool yes;
  };
  const Answer answers[] = {{{"Tab", "Return"}, false}, {{"Escape"}, false}, {{"Tab", "shift+Tab", "space"}, true}};
  for (const Answer& answer : answers) {
    ASSERT_TRUE(p.Click(kDefaultsX, kDefaultsY));
    ASSERT_TRUE(p.WaitForWindow(kBoxWidth, kBoxHeight).has_value()) << "no question";
    ASSERT_TRUE(p.X11().PressKeys(answer.keys));
    EXPECT_TRUE(BoxGone(p)) << answer.keys.front() << ": the question stayed";
    if (answer.yes) {
      EXPECT_TRUE(p.WaitForTrace("status line: Default settings loaded successfully.")) << p.Trace();
    } else {
      EXPECT_FALSE(Sent(p, "ab 06 77")) << answer.keys.front() << ": written after No";
    }
  }
  // Enter with the focus where the box put it: Yes, after a change that
  // the defaults then undo.
  ASSERT_TRUE(p.Click(kBurst5X, kBurst5Y));
  ASSERT_TRUE(p.WaitForTrace("status line: Settings saved successfully.")) << p.Trace();
  const std::size_t before = p.Trace().size();
  ASSERT_TRUE(p.Click(kDefaultsX, kDefaultsY));
  ASSERT_TRUE(p.WaitForWindow(kBoxWidth, kBoxHeight).has_value());
  ASSERT_TRUE(p.X11().PressKey("Return"));
  EXPECT_TRUE(BoxGone(p));
  EXPECT_TRUE(WaitUntil([&] {
    return p.Trace().find("status line: Default settings loaded successfully.", before) != std::string::npos;
  })) << p.Trace();
  EXPECT_TRUE(p.Stop());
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

}  // namespace
