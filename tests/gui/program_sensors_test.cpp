// The sensors page of the real program against the voltrane-emulator
// program: the calibration wizards and the V2 calibration panel run through
// the X server as a user runs them, with the emulator's hands on the
// trigger and the selector, and what reaches the unit is read from the
// emulator's frame log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "program_under_test.h"
#include "sensors_page_driving.h"

namespace {

using namespace sensors_page;

// The program's icon in the sizes its pictures offer.
const std::vector<std::pair<int, int>> kProgramIconSizes{{16, 16}, {24, 24}, {32, 32}, {48, 48}, {256, 256}};

// The icon sizes a window offers, smallest first.
std::vector<std::pair<int, int>> SortedIconSizes(ProgramUnderTest& p, Window window) {
  std::vector<std::pair<int, int>> sizes = p.X11().IconSizes(window);
  std::sort(sizes.begin(), sizes.end());
  return sizes;
}

// Centres of the wizards' bottom-row buttons (152 x 30 at y 346).
constexpr int kRowY = 361;
constexpr int kNextX = 509;
constexpr int kAkX = 182;
constexpr int kG36X = 434;

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// Waits until the program has polled the sensors `polls` more times, so that
// what the emulator's hands did since has reached the program.
bool WaitForPolls(ProgramUnderTest& p, std::size_t polls = 3) { return p.WaitForPolls(polls); }

// A click on a wizard's button, then the pointer parked on the wizard's
// bare corner so that the button shows its plain look.
bool ClickInWizard(ProgramUnderTest& p, const TopWindow& wizard, int x, int y) {
  return p.ClickIn(wizard, x, y) && p.ClickIn(wizard, 8, 390);
}

::testing::AssertionResult Wrote(const std::vector<LoggedRequest>& requests, const std::vector<int>& addresses) {
  for (int address : addresses) {
    if (!LastWrite(requests, address))
      return ::testing::AssertionFailure() << "no write to 0x" << std::hex << address;
  }
  return ::testing::AssertionSuccess();
}

bool MainScreenTakesClicks(ProgramUnderTest& p) {
  return p.Click(155 + 74, 114 + 15) && p.Shows(155, 114, "main/MENU_SETTINGS_a.png");
}

TEST(ProgramSensors, ATriggerCalibrationOfAV3UnitStoresThePulledAndReleasedReadings) {
  ProgramUnderTest p;
  ProgramUnderTest::Options options;
  options.configIni = kQuietConfig;
  ASSERT_TRUE(p.Start(options)) << p.Error();
  ASSERT_TRUE(p.WaitForUnit()) << p.Trace();
  ASSERT_TRUE(Hands(p, "trigger 0"));
  ASSERT_TRUE(OpenSensorsPage(p));

  ASSERT_TRUE(p.Click(77 + 109, kSubPage + 441 + 14));  // TRIGGER CALIBRATION
  const auto wizard = p.WaitForWindow(kWizardWidth, kWizardHeight, 10000);
  ASSERT_TRUE(wizard) << p.Trace();
  EXPECT_TRUE(WizardShows(p, *wizard, 30, 69, "f_calib_trig/trig_cali_step1_notext.png"));
  // NEXT holds the keyboard from the start: its focused look.
  EXPECT_TRUE(WizardShows(p, *wizard, 433, 346, "f_calib_trig/btn_next_ro.png"));
  EXPECT_EQ(SortedIconSizes(p, wizard->id), kProgramIconSizes) << "the wizard carries the program's icon";

  ASSERT_TRUE(Hands(p, "trigger 100"));
  ASSERT_TRUE(ClickInWizard(p, *wizard, kNextX, kRowY));  // the pulled reading
  EXPECT_TRUE(WizardShows(p, *wizard, 30, 69, "f_calib_trig/trig_cali_step2_notext.png")) << p.Trace();
  EXPECT_TRUE(WizardShows(p, *wizard, 433, 346, "f_calib_trig/btn_save_ro.png"));

  ASSERT_TRUE(Hands(p, "trigger 0"));
  ASSERT_TRUE(ClickInWizard(p, *wizard, kNextX, kRowY));  // SAVE: the released readings, then the save
  ASSERT_TRUE(p.WaitForTrace("status line: Trigger calibration completed.", 30000)) << p.Trace();
  EXPECT_TRUE(WizardGone(p)) << "the wizard stayed open after the calibration";
  EXPECT_TRUE(MainScreenTakesClicks(p)) << "the main screen stayed disabled";
  ASSERT_TRUE(OpenSensorsPage(p));
  EXPECT_TRUE(p.Shows(77, kSubPage + 441, "p_sensors/btn_trig_cali_w_n.png"));

  ASSERT_TRUE(p.Stop());
  const auto requests = p.Requests();
  ASSERT_TRUE(Wrote(requests, {0x3F, 0x4B, 0x4C, 0x4D}));
  const int released = *LastWrite(requests, 0x3F) * 256 + *LastWrite(requests, 0x4B);
  const int pulled = *LastWrite(requests, 0x4C) * 256 + *LastWrite(requests, 0x4D);
  // The emulated trigger reads about 60 released and 790 pulled through.
  EXPECT_NEAR(released, 60, 5);
  EXPECT_NEAR(pulled, 790, 5);
}

TEST(ProgramSensors, ASelectorCalibrationOfAV3UnitStoresTheSwitchingPointsAndLimits) {
  ProgramUnderTest p;
  ASSERT_TRUE(StartOnSensorsPage(p));

  ASSERT_TRUE(p.Click(786 + 109, kSubPage + 441 + 14));  // SELECTOR CALIBRATION
  const auto wizard = p.WaitForWindow(kWizardWidth, kWizardHeight, 10000);
  ASSERT_TRUE(wizard) << p.Trace();
  EXPECT_TRUE(WizardShows(p, *wizard, 30, 69, "f_calib_sel/sel_cali_choice_notext.png"));
  EXPECT_EQ(SortedIconSizes(p, wizard->id), kProgramIconSizes) << "the wizard carries the program's icon";
  // Each of the wizard's steps is traced as the frame takes it.
  EXPECT_TRUE(p.TraceHas("\n\n\nSELECTOR CALIBRATION BUTTON >step_show_frame<\n\n\n\n")) << p.Trace();
  ASSERT_TRUE(ClickInWizard(p, *wizard, kG36X, kRowY));
  EXPECT_TRUE(WizardShows(p, *wizard, 30, 69, "f_calib_sel/sel_cali_g36_step1_notext.png")) << p.Trace();

  // G36: SAFE, SEMI, AUTO, then SEMI again with SAVE.
  const struct {
    const char* hands;
    const char* nextPicture;
  } steps[] = {
      {"selector safe", "f_calib_sel/sel_cali_g36_step2_notext.png"},
      {"selector semi", "f_calib_sel/sel_cali_g36_step3_notext.png"},
      {"selector auto", "f_calib_sel/sel_cali_g36_step2_notext.png"},
  };
  for (const auto& step : steps) {
    ASSERT_TRUE(Hands(p, step.hands));
    ASSERT_TRUE(ClickInWizard(p, *wizard, kNextX, kRowY));
    EXPECT_TRUE(WizardShows(p, *wizard, 30, 69, step.nextPicture)) << step.hands << "\n" << p.Trace();
  }
  // The keyboard went from the type choice to NEXT, now SAVE: its focused look.
  EXPECT_TRUE(WizardShows(p, *wizard, 433, 346, "f_calib_sel/btn_save_ro.png"));
  ASSERT_TRUE(Hands(p, "selector semi"));
  ASSERT_TRUE(ClickInWizard(p, *wizard, kNextX, kRowY));
  ASSERT_TRUE(p.WaitForTrace("status line: Selector calibration completed.", 30000)) << p.Trace();
  EXPECT_TRUE(WizardGone(p)) << "the wizard stayed open after the calibration";

  ASSERT_TRUE(p.Stop());
  const auto requests = p.Requests();
  ASSERT_TRUE(Wrote(requests, {0x41, 0x42, 0x43, 0x44, 0x70, 0x71, 0x72}));
  const int point1 = *LastWrite(requests, 0x41) * 256 + *LastWrite(requests, 0x42);
  const int point2 = *LastWrite(requests, 0x43) * 256 + *LastWrite(requests, 0x44);
  EXPECT_TRUE(point1 & 0x4000) << "a G36 selector's first point carries the type bit";
  // The lever reads about 104 on SAFE, 480 on SEMI and 796 on AUTO: the
  // points lie between them.
  EXPECT_GT(point1 & 0x3FFF, 110);
  EXPECT_LT(point1 & 0x3FFF, 475);
  EXPECT_GT(point2, 485);
  EXPECT_LT(point2, 790);
  const int limits = *LastWrite(requests, 0x70) * 65536 + *LastWrite(requests, 0x71) * 256 + *LastWrite(requests, 0x72);
  EXPECT_NEAR(limits / 1024, 796, 5);
  EXPECT_NEAR(limits % 1024, 104, 5);
}

TEST(ProgramSensors, ATriggerCalibrationInTooMuchLightFailsStoresNothingAndRetryStartsAgain) {
  ProgramUnderTest p;
  ProgramUnderTest::Options options;
  options.configIni = kQuietConfig;
  ASSERT_TRUE(p.Start(options)) << p.Error();
  ASSERT_TRUE(p.WaitForUnit()) << p.Trace();
  ASSERT_TRUE(Hands(p, "trigger 100"));
  ASSERT_TRUE(OpenSensorsPage(p));
  ASSERT_TRUE(p.Click(77 + 109, kSubPage + 441 + 14));
  const auto wizard = p.WaitForWindow(kWizardWidth, kWizardHeight, 10000);
  ASSERT_TRUE(wizard) << p.Trace();
  ASSERT_TRUE(ClickInWizard(p, *wizard, kNextX, kRowY));
  ASSERT_TRUE(WizardShows(p, *wizard, 433, 346, "f_calib_trig/btn_save_ro.png")) << p.Trace();

  ASSERT_TRUE(p.EmulatorCommand("trigger 0"));
  ASSERT_TRUE(Hands(p, "light on"));
  ASSERT_TRUE(ClickInWizard(p, *wizard, kNextX, kRowY));
  EXPECT_TRUE(WizardShows(p, *wizard, 30, 69, "f_calib_trig/trig_cali_fail1_notext.png", 20000)) << p.Trace();
  EXPECT_TRUE(WizardShows(p, *wizard, 433, 346, "f_calib_trig/btn_retry_ro.png"));
  EXPECT_TRUE(WizardShows(p, *wizard, 30, 346, "f_calib_trig/btn_cancel_n.png"));

  ASSERT_TRUE(Hands(p, "light off"));
  ASSERT_TRUE(ClickInWizard(p, *wizard, kNextX, kRowY));  // RETRY
  EXPECT_TRUE(WizardShows(p, *wizard, 30, 69, "f_calib_trig/trig_cali_step1_notext.png")) << p.Trace();
  EXPECT_TRUE(WizardShows(p, *wizard, 433, 346, "f_calib_trig/btn_next_ro.png"));

  ASSERT_TRUE(p.ClickIn(*wizard, 562 + 23, 9));  // CLOSE
  EXPECT_TRUE(WizardGone(p));
  EXPECT_TRUE(MainScreenTakesClicks(p)) << "the main screen stayed disabled";
  ASSERT_TRUE(p.Stop());
  EXPECT_FALSE(LastWrite(p.Requests(), 0x3F)) << "a failed calibration was stored";
}

TEST(ProgramSensors, ASelectorThatDoesNotMoveFailsTheCalibrationAndStoresNothing) {
  ProgramUnderTest p;
  ProgramUnderTest::Options options;
  options.configIni = kQuietConfig;
  ASSERT_TRUE(p.Start(options)) << p.Error();
  ASSERT_TRUE(p.WaitForUnit()) << p.Trace();
  ASSERT_TRUE(p.EmulatorCommand("trigger 0"));
  ASSERT_TRUE(Hands(p, "selector semi"));
  ASSERT_TRUE(OpenSensorsPage(p));
  ASSERT_TRUE(p.Click(786 + 109, kSubPage + 441 + 14));
  const auto wizard = p.WaitForWindow(kWizardWidth, kWizardHeight, 10000);
  ASSERT_TRUE(wizard) << p.Trace();
  ASSERT_TRUE(ClickInWizard(p, *wizard, kAkX, kRowY));
  ASSERT_TRUE(WizardShows(p, *wizard, 30, 69, "f_calib_sel/sel_cali_ak_step1_notext.png")) << p.Trace();
  const char* next[] = {"f_calib_sel/sel_cali_ak_step2_notext.png", "f_calib_sel/sel_cali_ak_step3_notext.png",
                        "f_calib_sel/sel_cali_ak_step2_notext.png"};
  for (const char* picture : next) {
    ASSERT_TRUE(ClickInWizard(p, *wizard, kNextX, kRowY));
    ASSERT_TRUE(WizardShows(p, *wizard, 30, 69, picture)) << picture << "\n" << p.Trace();
    ASSERT_TRUE(WaitForPolls(p));
  }
  ASSERT_TRUE(ClickInWizard(p, *wizard, kNextX, kRowY));  // SAVE
  EXPECT_TRUE(WizardShows(p, *wizard, 30, 69, "f_calib_sel/sel_cali_fail_notext.png")) << p.Trace();
  EXPECT_TRUE(WizardShows(p, *wizard, 433, 346, "f_calib_sel/btn_retry_ro.png"));  // with the keyboard
  ASSERT_TRUE(ClickInWizard(p, *wizard, kNextX, kRowY));  // RETRY: the type again
  EXPECT_TRUE(WizardShows(p, *wizard, 30, 69, "f_calib_sel/sel_cali_choice_notext.png")) << p.Trace();
  EXPECT_TRUE(WizardShows(p, *wizard, 106, 346, "f_calib_sel/btn_ak_n.png"));

  ASSERT_TRUE(p.Stop());
  const auto requests = p.Requests();
  EXPECT_FALSE(LastWrite(requests, 0x41) || LastWrite(requests, 0x70)) << "a failed calibration was stored";
}

TEST(ProgramSensors, WithoutAUnitTheCalibrationButtonsOpenNoWizardAndSaySo) {
  ProgramUnderTest p;
  ProgramUnderTest::Options options;
  options.configIni = kQuietConfig;
  ASSERT_TRUE(p.Start(options)) << p.Error();
  ASSERT_TRUE(p.WaitForUnit()) << p.Trace();
  ASSERT_TRUE(OpenSensorsPage(p));
  ASSERT_TRUE(p.EmulatorCommand("unit none"));
  ASSERT_TRUE(p.Shows(907, 698, "main/dev_none.png", 15000));

  ASSERT_TRUE(p.Click(77 + 109, kSubPage + 441 + 14));  // TRIGGER CALIBRATION
  ASSERT_TRUE(p.WaitForTrace("status line: Device is not connected.", 10000)) << p.Trace();
  EXPECT_FALSE(p.WaitForWindow(kWizardWidth, kWizardHeight, 1000)) << "the trigger wizard opened without a unit";
  // The status line already says why; the selector wizard stays shut too.
  ASSERT_TRUE(p.Click(786 + 109, kSubPage + 441 + 14));
  ASSERT_TRUE(p.WaitForTrace("OnBtnSensV3SelectorCalibrationClick", 10000)) << p.Trace();
  EXPECT_FALSE(p.WaitForWindow(kWizardWidth, kWizardHeight, 2000)) << "the selector wizard opened without a unit";
  EXPECT_TRUE(MainScreenTakesClicks(p));
  EXPECT_TRUE(p.Stop());
}

// The V2 calibration panel's picture, above the row where its buttons lie.
::testing::AssertionResult PanelShows(ProgramUnderTest& p, const std::string& step, int timeoutMs = 10000) {
  return p.ShowsPart(760, kSubPage + 265, "p_sensors/panel_760x315_" + step + ".png", PicturePart{0, 0, 370, 165},
                     timeoutMs);
}

TEST(ProgramSensors, TheV2PanelCalibratesTheSelectorAndStoresItsCoefficients) {
  ProgramUnderTest p;
  ProgramUnderTest::Options options;
  options.scenario = "v2,normal,2.2";
  options.configIni = kQuietConfig;
  ASSERT_TRUE(p.Start(options)) << p.Error();
  ASSERT_TRUE(p.WaitForUnit()) << p.Trace();
  ASSERT_TRUE(p.EmulatorCommand("trigger 0"));
  ASSERT_TRUE(Hands(p, "selector safe"));
  ASSERT_TRUE(OpenSensorsPage(p));
  EXPECT_TRUE(PanelShows(p, "off"));

  const int nextX = 760 + 266 + 52;
  const int nextY = kSubPage + 265 + 171 + 14;
  ASSERT_TRUE(p.Click(593 + 52, kSubPage + 442 + 14));  // START
  ASSERT_TRUE(PanelShows(p, "step1")) << p.Trace();
  EXPECT_TRUE(p.Shows(760 + 266, kSubPage + 265 + 171, "p_sensors/button_next_1044x492_n.png"));

  ASSERT_TRUE(p.Click(nextX, nextY));  // SAFE taken
  ASSERT_TRUE(PanelShows(p, "step2")) << p.Trace();
  ASSERT_TRUE(Hands(p, "selector auto"));
  ASSERT_TRUE(p.Click(nextX, nextY));  // AUTO taken
  ASSERT_TRUE(PanelShows(p, "step3")) << p.Trace();
  EXPECT_TRUE(p.Shows(760 + 266, kSubPage + 265 + 171, "p_sensors/button_save_1044x492_n.png"));
  ASSERT_TRUE(p.Click(nextX, nextY));  // SAVE
  EXPECT_TRUE(PanelShows(p, "finish", 20000)) << p.Trace();
  EXPECT_TRUE(p.Shows(593, kSubPage + 442, "p_sensors/button_start_593x492_n.png"));

  ASSERT_TRUE(p.Stop());
  EXPECT_TRUE(Wrote(p.Requests(), {0x43, 0x44}));
}

// The V2 view's lamps: the three fire-selector positions and the five
// trigger positions, lit ("_a") or not ("_n").
::testing::AssertionResult V2LampsShow(ProgramUnderTest& p, const char* selector, const char* trigger) {
  const struct {
    const char* base;
    int x;
    int y;
    char which;  // 's': selector position s, 't': every trigger position
  } lamps[] = {
      {"fs_213x113", 213, 63, '1'}, {"fs_343x113", 343, 63, '2'}, {"fs_471x113", 471, 63, '3'},
      {"t_221x163", 221, 113, 't'}, {"t_286x163", 286, 113, 't'}, {"t_351x163", 351, 113, 't'},
      {"t_415x163", 415, 113, 't'}, {"t_480x163", 480, 113, 't'},
  };
  for (const auto& lamp : lamps) {
    const char* state = lamp.which == 't' ? trigger : (lamp.which == selector[0] ? "a" : "n");
    const auto shown =
        p.Shows(lamp.x, kSubPage + lamp.y, std::string("p_sensors/") + lamp.base + "_" + state + ".png", 10000);
    if (!shown) return shown;
  }
  return ::testing::AssertionSuccess();
}

TEST(ProgramSensors, TheV2LiveViewLightsTheSelectorAndTriggerPositionsTheUnitReports) {
  ProgramUnderTest p;
  ProgramUnderTest::Options options;
  options.scenario = "v2,normal,2.2";
  options.configIni = kQuietConfig;
  ASSERT_TRUE(p.Start(options)) << p.Error();
  ASSERT_TRUE(p.WaitForUnit()) << p.Trace();
  ASSERT_TRUE(p.EmulatorCommand("trigger 0"));
  ASSERT_TRUE(p.EmulatorCommand("selector safe"));
  ASSERT_TRUE(OpenSensorsPage(p));
  EXPECT_TRUE(V2LampsShow(p, "1", "n"));

  ASSERT_TRUE(p.EmulatorCommand("selector semi"));
  EXPECT_TRUE(V2LampsShow(p, "2", "n"));
  ASSERT_TRUE(p.EmulatorCommand("selector auto"));
  ASSERT_TRUE(p.EmulatorCommand("trigger 100"));
  EXPECT_TRUE(V2LampsShow(p, "3", "a"));
  ASSERT_TRUE(p.EmulatorCommand("trigger 0"));
  EXPECT_TRUE(V2LampsShow(p, "3", "n"));
  EXPECT_TRUE(p.Stop());
}

// A rectangle of the window as the screen shows it now.
std::vector<unsigned char> Grab(ProgramUnderTest& p, int x, int y, int width, int height) {
  return p.X11().Grab(p.Window().x + x, p.Window().y + y, width, height);
}

bool WaitForLook(ProgramUnderTest& p, int x, int y, int width, int height, const std::vector<unsigned char>& look,
                 bool same) {
  return WaitUntil([&] { return (Grab(p, x, y, width, height) == look) == same; }, 10000);
}

// When each sensor poll reached the emulator, in order.
std::vector<std::uint64_t> PollTimesMs(const std::vector<LoggedRequest>& requests) {
  std::vector<std::uint64_t> times;
  for (const LoggedRequest& r : requests) {
    if (r.bytes == "ab 04 41 ee") times.push_back(r.timeMs);
  }
  return times;
}

TEST(ProgramSensors, TheSensorsArePolledSlowlyOnTheStatusPageAndFastOnTheSensorsPage) {
  ProgramUnderTest p;
  ProgramUnderTest::Options options;
  options.configIni = kQuietConfig;
  ASSERT_TRUE(p.Start(options)) << p.Error();
  ASSERT_TRUE(p.WaitForUnit()) << p.Trace();
  ASSERT_TRUE(WaitForPolls(p, 4));
  const std::optional<std::size_t> onStatusPage = p.SensorPolls();
  ASSERT_TRUE(onStatusPage);
  ASSERT_TRUE(OpenSensorsPage(p));
  ASSERT_TRUE(WaitForPolls(p, 20));
  ASSERT_TRUE(p.Stop());

  const std::vector<std::uint64_t> times = PollTimesMs(p.Requests());
  ASSERT_GE(times.size(), *onStatusPage + 20);
  // The first reading is the connection's own, the next one the first poll
  // of the run; from then on the status page wants one every 100 ms or more.
  for (std::size_t i = 2; i < *onStatusPage; ++i) EXPECT_GE(times[i] - times[i - 1], 100u) << "poll " << i;
  // On the sensors page the gaps are the short ones again: the slow pace
  // would leave none under 100 ms.
  std::size_t shortGaps = 0;
  for (std::size_t i = *onStatusPage + 1; i < times.size(); ++i) shortGaps += times[i] - times[i - 1] < 100 ? 1 : 0;
  EXPECT_GT(shortGaps, 0u);
}

TEST(ProgramSensors, TheV3LiveViewFollowsTheSelectorLeverAndTheTrigger) {
  ProgramUnderTest p;
  ProgramUnderTest::Options options;
  options.configIni = kQuietConfig;
  ASSERT_TRUE(p.Start(options)) << p.Error();
  ASSERT_TRUE(p.WaitForUnit()) << p.Trace();
  ASSERT_TRUE(p.EmulatorCommand("trigger 0"));
  ASSERT_TRUE(Hands(p, "selector safe"));
  ASSERT_TRUE(OpenSensorsPage(p));
  ASSERT_TRUE(WaitForPolls(p));

  // The selector indicator and LED, the pendulum and the trigger strip.
  const struct {
    const char* name;
    int x, y, width, height;
  } selector[] = {{"selector indicator", 775, kSubPage + 148, 405, 44}, {"selector LED", 966, kSubPage + 37, 26, 24}},
    trigger[] = {{"pendulum", 197, kSubPage + 21, 126, 130}, {"trigger indicator", 189, kSubPage + 151, 407, 41}};
  std::vector<std::vector<unsigned char>> atRest;
  for (const auto& r : selector) atRest.push_back(Grab(p, r.x, r.y, r.width, r.height));
  for (const auto& r : trigger) atRest.push_back(Grab(p, r.x, r.y, r.width, r.height));

  ASSERT_TRUE(p.EmulatorCommand("selector auto"));
  for (std::size_t i = 0; i < 2; ++i) {
    const auto& r = selector[i];
    EXPECT_TRUE(WaitForLook(p, r.x, r.y, r.width, r.height, atRest[i], false)) << r.name << " did not move";
  }
  ASSERT_TRUE(p.EmulatorCommand("trigger 100"));
  for (std::size_t i = 0; i < 2; ++i) {
    const auto& r = trigger[i];
    EXPECT_TRUE(WaitForLook(p, r.x, r.y, r.width, r.height, atRest[2 + i], false)) << r.name << " did not move";
  }
  // Back at rest, everything looks as before.
  ASSERT_TRUE(p.EmulatorCommand("selector safe"));
  ASSERT_TRUE(p.EmulatorCommand("trigger 0"));
  for (std::size_t i = 0; i < 2; ++i) {
    const auto& r = selector[i];
    EXPECT_TRUE(WaitForLook(p, r.x, r.y, r.width, r.height, atRest[i], true)) << r.name << " did not come back";
    const auto& t = trigger[i];
    EXPECT_TRUE(WaitForLook(p, t.x, t.y, t.width, t.height, atRest[2 + i], true)) << t.name << " did not come back";
  }
  EXPECT_TRUE(p.Stop());
}

TEST(ProgramSensors, ATriggerSensitivityTypedWithManualSavingIsSavedToTheUnit) {
  ProgramUnderTest p;
  ProgramUnderTest::Options options;
  options.configIni = kQuietConfig + "AutoSave=0\r\n";
  ASSERT_TRUE(p.Start(options)) << p.Error();
  ASSERT_TRUE(p.WaitForUnit()) << p.Trace();
  ASSERT_TRUE(OpenSensorsPage(p));
  ASSERT_TRUE(WaitForPolls(p));

  // The emulated unit triggers in two stages: the stage-1 entry, 100 above
  // the low end of the trigger range, confirmed with Enter.
  ASSERT_TRUE(p.Click(40 + 251 + 26, kSubPage + 250 + 52 + 10));
  ASSERT_TRUE(p.X11().PressKeys({"ctrl+a", "BackSpace", "1", "0", "0", "Return"}));
  ASSERT_TRUE(p.WaitForTrace("status line: Settings saved successfully.", 20000)) << p.Trace();

  ASSERT_TRUE(p.Stop());
  // Stage 1 is 14 bits of bytes 2 (with the trigger mode in bits 7-6) and
  // 15; the emulated unit's released trigger reads 60.
  const auto requests = p.Requests();
  EXPECT_EQ(LastWrite(requests, 0x0F), 60 + 100);
  const auto modeByte = LastWrite(requests, 0x02);
  EXPECT_TRUE(!modeByte || *modeByte == 0x40) << "the two-stage mode was lost";
}

TEST(ProgramSensors, ASelectorPointDraggedWithManualSavingIsSavedToTheUnit) {
  ProgramUnderTest p;
  ProgramUnderTest::Options options;
  options.configIni = kQuietConfig + "AutoSave=0\r\nFineCalibrationWarning=0\r\n";
  ASSERT_TRUE(p.Start(options)) << p.Error();
  ASSERT_TRUE(p.WaitForUnit()) << p.Trace();
  ASSERT_TRUE(OpenSensorsPage(p));
  ASSERT_TRUE(WaitForPolls(p));

  // The first thumb of the selector slider (the emulated unit's point 1,
  // 291) dragged 40 pixels up the scale.
  const int x = p.Window().x + 905;
  const int y = p.Window().y + kSubPage + 277;
  ASSERT_TRUE(p.X11().DragFrom(x, y, x + 40, y));
  ASSERT_TRUE(p.WaitForTrace("MANUAL: ", 10000)) << p.Trace();
  ASSERT_TRUE(p.WaitForTrace("status line: Settings saved successfully.", 20000)) << p.Trace();

  ASSERT_TRUE(p.Stop());
  // Point 1 is 14 bits of bytes 0x41 (with the selector mode in bits 7-6)
  // and 0x42.
  const auto requests = p.Requests();
  ASSERT_TRUE(LastWrite(requests, 0x42)) << "the new point did not reach the unit";
  const auto high = LastWrite(requests, 0x41);
  const int point = (high ? *high & 0x3F : 1) * 256 + *LastWrite(requests, 0x42);
  EXPECT_GT(point, 291 + 40);
  EXPECT_LT(point, 640);
}

TEST(ProgramSensors, TheSelectorWarningGuardsASelectorPointUntilTheUserSaysNotAgain) {
  ProgramUnderTest p;
  ProgramUnderTest::Options options;
  options.configIni = kQuietConfig + "FineCalibrationWarning=1\r\n";
  ASSERT_TRUE(p.Start(options)) << p.Error();
  ASSERT_TRUE(p.WaitForUnit()) << p.Trace();
  ASSERT_TRUE(OpenSensorsPage(p));
  ASSERT_TRUE(WaitForPolls(p));
  const int rightArrowX = 625 + 251 + 52 + 6;  // beside the point 1 entry (291)
  const int rightArrowY = kSubPage + 250 + 52 + 10;

  // CANCEL: nothing changes.
  ASSERT_TRUE(p.X11().ClickAt(p.Window().x + rightArrowX, p.Window().y + rightArrowY));
  auto warning = p.WaitForWindow(340, 238, 10000);
  ASSERT_TRUE(warning) << p.Trace();
  ASSERT_TRUE(p.ClickIn(*warning, 11 + 76, 196 + 15));
  ASSERT_TRUE(WaitUntil([&] { return !p.WaitForWindow(340, 238, 0); }, 10000));

  // DON'T SHOW AGAIN ticked, then OK: the step is saved and the option
  // written.
  ASSERT_TRUE(p.X11().ClickAt(p.Window().x + rightArrowX, p.Window().y + rightArrowY));
  warning = p.WaitForWindow(340, 238, 10000);
  ASSERT_TRUE(warning) << p.Trace();
  ASSERT_TRUE(p.ClickIn(*warning, 30 + 7, 150 + 7));
  ASSERT_TRUE(p.ClickIn(*warning, 177 + 76, 196 + 15));
  ASSERT_TRUE(p.WaitForTrace("status line: Settings saved successfully.", 20000)) << p.Trace();
  ASSERT_TRUE(WaitUntil([&] { return !p.WaitForWindow(340, 238, 0); }, 10000));

  // No warning any more: the next step goes straight to the unit.
  ASSERT_TRUE(p.Click(rightArrowX, rightArrowY));
  ASSERT_TRUE(WaitUntil([&] { return Count(p.Trace(), "status line: Settings saved successfully.") >= 2; }, 20000))
      << "the second step was not saved (" << (p.WaitForWindow(340, 238, 0) ? "the warning is open" : "no warning")
      << ")\n" << p.Trace();

  ASSERT_TRUE(p.Stop());
  std::ifstream configFile(p.Home() + "/config/voltrane/config.ini", std::ios::binary);
  const std::string config((std::istreambuf_iterator<char>(configFile)), std::istreambuf_iterator<char>());
  EXPECT_NE(config.find("FineCalibrationWarning=0"), std::string::npos) << config;
  const auto requests = p.Requests();
  std::vector<int> points;
  for (const LoggedRequest& r : requests) {
    if (r.bytes.rfind("ab 06 77 42 ", 0) == 0) points.push_back(std::stoi(r.bytes.substr(12, 2), nullptr, 16));
  }
  // 291 = 0x123: the low bytes of 292 and 293, one write per accepted step.
  EXPECT_EQ(points, (std::vector<int>{0x24, 0x25}));
}

}  // namespace
