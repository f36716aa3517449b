// The settings page of the real program as a user works it: the
// voltrane-emulator program plays the adapter and a unit on a pty, every
// click goes through the X server at the page's positions, and what the unit
// holds is read from the emulator's frame log (its EEPROM write frames) and
// from the page after the unit has been read again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "program_under_test.h"

namespace {

constexpr int kPage = 144;  // the page host's top in the window

// The settings tab (window position).
constexpr int kSettingsTabX = 229;
constexpr int kSettingsTabY = 129;

// An option button: its strip's page position plus its own offset.
struct Option {
  int stripX, stripY;
  int left, top, width, height;
  const char* pictures;  // p_settings picture base name
};

// Precocking mode (EEPROM byte 0x00): OFF, SMART, AUTO.
constexpr Option kPrecockOff = {28, 106, 209, 7, 26, 32, "s3_pcm_1"};
constexpr Option kPrecockSmart = {28, 106, 345, 7, 45, 32, "s3_pcm_2"};
constexpr Option kPrecockAuto = {28, 106, 493, 7, 35, 32, "s3_pcm_3"};
// Burst (EEPROM byte 0x01, rounds 2 3 4 5 8 10 as 0-5): 3 and 5.
constexpr Option kBurst3 = {28, 271, 271, 7, 17, 32, "s3_b_2"};
constexpr Option kBurst5 = {28, 271, 387, 7, 17, 32, "s3_b_4"};
// Precocking boost (EEPROM byte 0x06): LOW.
constexpr Option kBoostLow = {28, 161, 207, 7, 30, 32, "s3_pcb_1"};

// Cycle detection (EEPROM byte 0x12): OFF, ON.
constexpr Option kCycleOff = {612, 259, 209, 7, 25, 32, "s3_cd_1"};
constexpr Option kCycleOn = {612, 259, 501, 7, 19, 32, "s3_cd_2"};

// The sensors tab.
constexpr int kSensorsTabX = 378;

// The sensors page's two-stage trigger choice (V3 trigger mode, V2 AugMode):
// the label part of its panel (window position: the sub-page lies 50 down
// on the page) and its pictures while it may and may not be chosen.
struct TriggerModeRow {
  const char* scenario;
  int x, y;
  PicturePart label;
  const char* available;
  const char* unavailable;
};
const TriggerModeRow kTriggerModeRows[] = {
    {"v3,advanced,0.4", 40, kPage + 50 + 333, {0, 0, 180, 82}, "p_sensors/trig_mode_active.png",
     "p_sensors/trig_mode_off.png"},
    {"v2,normal,2.2", 28, kPage + 50 + 283, {0, 0, 150, 30}, "p_sensors/pasek_am_28x333_n.png",
     "p_sensors/pasek_am_28x333_off.png"},
};

// The two-stage trigger's ON button on the sensors page (window position of
// its middle) and the byte and bit that hold the choice in the unit: V3
// trigger mode in bit 6 of byte 0x02, V2 AugMode as byte 0x0F.
// The emulated V3 comes with its two-stage trigger on, the V2 with it off.
struct TwoStageOn {
  const char* scenario;
  int x, y;
  int offX;  // the OFF button, on the same row
  int address, bit;
  bool startsOn;
};
const TwoStageOn kTwoStageOn[] = {
    {"v3,advanced,0.4", 40 + 445 + 27, kPage + 50 + 333 + 27 + 15, 40 + 205 + 27, 0x02, 0x40, true},
    {"v2,normal,2.2", 28 + 433 + 27, kPage + 50 + 283 + 8 + 15, 28 + 175 + 27, 0x0F, 0x01, false},
};

// The command buttons under the strips (page positions, sizes).
struct Command {
  int x, y, width, height;
};
constexpr Command kSave = {30, 508, 103, 28};
constexpr Command kDefaults = {257, 508, 202, 28};
constexpr Command kAutosave = {491, 514, 104, 17};
constexpr Command kRegionalLock = {796, 508, 181, 28};
constexpr Command kFactory = {986, 508, 181, 28};

// The yes/no question and its Yes button.
constexpr int kQuestionWidth = 341;
constexpr int kQuestionHeight = 163;
constexpr int kYesX = 95;
constexpr int kYesY = 135;

const std::string kManualSaving = "PrivatePolicyAgreement=1\r\nAutoCheckUpdate=0\r\nAutoSave=0\r\n";
const std::string kAutomaticSaving = "PrivatePolicyAgreement=1\r\nAutoCheckUpdate=0\r\nAutoSave=1\r\n";

bool Click(ProgramUnderTest& p, const Option& o) {
  return p.Click(o.stripX + o.left + o.width / 2, kPage + o.stripY + o.top + o.height / 2);
}

bool Click(ProgramUnderTest& p, const Command& c) {
  return p.Click(c.x + c.width / 2, kPage + c.y + c.height / 2);
}

// The option's look: "a" chosen, "n" not chosen (both clickable).
::testing::AssertionResult Shows(ProgramUnderTest& p, const Option& o, const char* look, int timeoutMs = 5000) {
  return p.Shows(o.stripX + o.left, kPage + o.stripY + o.top,
                 std::string("p_settings/") + o.pictures + "_" + look + ".png", timeoutMs);
}

// A frame of `bytes` with its check byte, as the frame log writes it.
std::string Frame(std::vector<int> bytes) {
  int check = 0;
  for (int b : bytes) check ^= b;
  bytes.push_back(check);
  std::string text;
  for (int b : bytes) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02x", b);
    text += (text.empty() ? "" : " ") + std::string(hex);
  }
  return text;
}

// The unit's EEPROM write frame for `address` := `value` ("ab 06 77 ...").
std::string WriteFrame(int address, int value) { return Frame({0xab, 0x06, 0x77, address, value}); }

// The EEPROM writes among the emulator's request frames, in their order.
std::vector<std::string> Writes(const ProgramUnderTest& p) {
  std::vector<std::string> writes;
  for (const LoggedRequest& r : p.Requests())
    if (r.bytes.rfind("ab 06 77 ", 0) == 0) writes.push_back(r.bytes);
  return writes;
}

bool Contains(const std::vector<std::string>& frames, const std::string& frame) {
  for (const std::string& f : frames)
    if (f == frame) return true;
  return false;
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// Starts the program on `scenario` and opens the settings page once the
// unit is read.
::testing::AssertionResult OpenSettings(ProgramUnderTest& p, const std::string& scenario, const std::string& config) {
  ProgramUnderTest::Options options;
  options.scenario = scenario;
  options.configIni = config;
  if (!p.Start(options)) return ::testing::AssertionFailure() << p.Error();
  if (!p.WaitForUnit()) return ::testing::AssertionFailure() << "no unit: " << p.Trace();
  // The interface may still be taking in the unit when its polls begin; a
  // click on the tab before that is lost, so it is repeated (a few times).
  ::testing::AssertionResult shown = ::testing::AssertionFailure() << "no click";
  for (int attempt = 0; attempt < 4 && !shown; ++attempt) {
    if (!p.Click(kSettingsTabX, kSettingsTabY)) return ::testing::AssertionFailure() << "no click";
    shown = p.Shows(155, 114, "main/MENU_SETTINGS_a.png", 2500);
  }
  return shown;
}

std::string AdapterLockFrame(int on) { return Frame({0xab, 0x05, 0x36, on}); }
const std::string kRestoreFactoryFrame = Frame({0xab, 0x04, 0x44});

bool WaitForCount(ProgramUnderTest& p, const std::string& text, std::size_t count, int timeoutMs = 20000) {
  return WaitUntil([&] { return Count(p.Trace(), text) >= count; }, timeoutMs);
}

bool Sent(ProgramUnderTest& p, const std::string& frame) { return p.TraceHas("SendData - " + frame + " "); }

bool StatusLine(ProgramUnderTest& p, const std::string& text) { return p.WaitForTrace("status line: " + text + "\n"); }

// What the status line was last given, as the trace tells.
std::string LastStatusLine(const ProgramUnderTest& p) {
  const std::string trace = p.Trace();
  const std::string mark = "status line: ";
  const std::size_t at = trace.rfind(mark);
  if (at == std::string::npos) return std::string();
  const std::size_t from = at + mark.size();
  return trace.substr(from, trace.find('\n', from) - from);
}

// The value of the last write to `address`, or -1.
int LastWrite(const ProgramUnderTest& p, int address) {
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "ab 06 77 %02x ", address);
  int value = -1;
  for (const std::string& w : Writes(p))
    if (w.rfind(prefix, 0) == 0) value = std::stoi(w.substr(12, 2), nullptr, 16);
  return value;
}

// The adapter pulled out and plugged in again: the unit, which keeps its
// EEPROM, is read afresh and its settings shown again. (A power loss of the
// unit alone reboots it between two polls, and nothing is read again.)
::testing::AssertionResult Reconnect(ProgramUnderTest& p) {
  const std::string read = "E_ConnectionProcedure_ZIREL_Get_EEPROM_Part1";
  const std::size_t reads = Count(p.Trace(), read);
  if (!p.EmulatorCommand("unplug")) return ::testing::AssertionFailure() << "unplug";
  if (!p.Shows(907, 698, "main/dev_none.png", 15000)) return ::testing::AssertionFailure() << "the unit stayed";
  if (!p.EmulatorCommand("replug")) return ::testing::AssertionFailure() << "replug";
  if (!WaitForCount(p, read, reads + 1)) return ::testing::AssertionFailure() << "not read again: " << p.Trace();
  if (!p.WaitForPolls()) return ::testing::AssertionFailure() << "no polls";
  return ::testing::AssertionSuccess();
}

// Answers the yes/no question with Yes.
::testing::AssertionResult AnswerYes(ProgramUnderTest& p) {
  const auto question = p.WaitForWindow(kQuestionWidth, kQuestionHeight);
  if (!question) return ::testing::AssertionFailure() << "no question";
  if (!p.ClickIn(*question, kYesX, kYesY)) return ::testing::AssertionFailure() << "no click";
  return ::testing::AssertionSuccess();
}

class ProgramSettingsOnUnit : public ::testing::TestWithParam<const char*> {};

INSTANTIATE_TEST_SUITE_P(Generations, ProgramSettingsOnUnit, ::testing::Values("v3,advanced,0.4", "v2,normal,2.2"));

// Manual saving: a click changes only the page; Save writes the changed
// byte and only that; an unsaved change is dropped when the unit is read
// again, which shows what was saved.
TEST_P(ProgramSettingsOnUnit, ManualSavingWritesTheChosenOptionOnSave) {
  ProgramUnderTest p;
  ASSERT_TRUE(OpenSettings(p, GetParam(), kManualSaving));
  EXPECT_TRUE(Shows(p, kPrecockOff, "a"));
  ASSERT_TRUE(Click(p, kPrecockAuto));
  EXPECT_TRUE(Shows(p, kPrecockAuto, "a"));
  EXPECT_TRUE(Shows(p, kPrecockOff, "n"));
  EXPECT_FALSE(p.TraceHas("SendData - ab 06 77")) << "written before Save";

  ASSERT_TRUE(Click(p, kSave));
  EXPECT_TRUE(StatusLine(p, "Settings saved successfully.")) << p.Trace();
  EXPECT_TRUE(Sent(p, WriteFrame(0x00, 2)));

  // Changed again but not saved: the unit's value comes back.
  ASSERT_TRUE(Click(p, kBurst5));
  EXPECT_TRUE(Shows(p, kBurst5, "a"));
  ASSERT_TRUE(Reconnect(p));
  EXPECT_TRUE(Shows(p, kPrecockAuto, "a"));
  EXPECT_TRUE(Shows(p, kBurst3, "a"));
  EXPECT_TRUE(Shows(p, kBurst5, "n"));

  p.Stop();
  EXPECT_EQ(Writes(p), std::vector<std::string>{WriteFrame(0x00, 2)});
}

// Automatic saving switched on from manual saving: the question about the
// unsaved change, the page back at the unit's values, then every click
// written at once.
TEST(ProgramSettings, AutomaticSavingWritesEveryClickAtOnce) {
  ProgramUnderTest p;
  ASSERT_TRUE(OpenSettings(p, "v3,advanced,0.4", kManualSaving));
  ASSERT_TRUE(Click(p, kBurst5));
  EXPECT_TRUE(Shows(p, kBurst5, "a"));
  ASSERT_TRUE(Click(p, kAutosave));
  ASSERT_TRUE(AnswerYes(p));
  EXPECT_TRUE(p.Shows(kAutosave.x, kPage + kAutosave.y, "p_settings/s3_btn_autosave_a.png"));
  EXPECT_TRUE(Shows(p, kBurst3, "a")) << "the unsaved change stayed";

  ASSERT_TRUE(Click(p, kBurst5));
  EXPECT_TRUE(p.WaitForTrace("SendData - " + WriteFrame(0x01, 3))) << p.Trace();
  EXPECT_TRUE(StatusLine(p, "Settings saved successfully."));
  ASSERT_TRUE(Click(p, kPrecockAuto));
  EXPECT_TRUE(p.WaitForTrace("SendData - " + WriteFrame(0x00, 2)));

  ASSERT_TRUE(Reconnect(p));
  EXPECT_TRUE(Shows(p, kBurst5, "a"));
  EXPECT_TRUE(Shows(p, kPrecockAuto, "a"));
  p.Stop();
  EXPECT_EQ(Writes(p), (std::vector<std::string>{WriteFrame(0x01, 3), WriteFrame(0x00, 2)}));
}

// Default settings: in automatic saving after the question, written at
// once; in manual saving loaded into the page and written by Save.
TEST(ProgramSettings, DefaultSettingsReachTheUnitInBothSavingModes) {
  {
    ProgramUnderTest p;
    ASSERT_TRUE(OpenSettings(p, "v3,advanced,0.4", kAutomaticSaving));
    ASSERT_TRUE(Click(p, kBurst5));
    ASSERT_TRUE(p.WaitForTrace("SendData - " + WriteFrame(0x01, 3)));
    ASSERT_TRUE(StatusLine(p, "Settings saved successfully."));
    ASSERT_TRUE(Click(p, kDefaults));
    ASSERT_TRUE(AnswerYes(p));
    EXPECT_TRUE(StatusLine(p, "Default settings loaded successfully.")) << p.Trace();
    EXPECT_TRUE(Shows(p, kBurst3, "a"));
    EXPECT_TRUE(Shows(p, kBoostLow, "a"));
    p.Stop();
    const std::vector<std::string> writes = Writes(p);
    EXPECT_TRUE(Contains(writes, WriteFrame(0x01, 1)));
    EXPECT_TRUE(Contains(writes, WriteFrame(0x06, 0)));
  }
  {
    ProgramUnderTest p;
    ASSERT_TRUE(OpenSettings(p, "v3,advanced,0.4", kManualSaving));
    ASSERT_TRUE(Click(p, kBurst5));
    ASSERT_TRUE(Click(p, kDefaults));
    EXPECT_TRUE(StatusLine(p, "Default settings loaded - press Save to confirm changes."));
    EXPECT_TRUE(Shows(p, kBurst3, "a"));
    EXPECT_TRUE(Shows(p, kBoostLow, "a"));
    EXPECT_FALSE(p.WaitForWindow(kQuestionWidth, kQuestionHeight, 500)) << "a question in manual saving";
    EXPECT_FALSE(p.TraceHas("SendData - ab 06 77"));
    ASSERT_TRUE(Click(p, kSave));
    EXPECT_TRUE(StatusLine(p, "Settings saved successfully."));
    p.Stop();
    const std::vector<std::string> writes = Writes(p);
    EXPECT_TRUE(Contains(writes, WriteFrame(0x06, 0)));
    EXPECT_FALSE(Contains(writes, WriteFrame(0x01, 3)));
  }
}

// Factory settings: the unit restores its own, the page shows them, and on
// V3 the selector limits are cleared.
TEST_P(ProgramSettingsOnUnit, FactorySettingsAreRestoredAndShown) {
  const bool v3 = std::string(GetParam()).rfind("v3", 0) == 0;
  ProgramUnderTest p;
  ASSERT_TRUE(OpenSettings(p, GetParam(), kAutomaticSaving));
  ASSERT_TRUE(Click(p, kPrecockAuto));
  ASSERT_TRUE(p.WaitForTrace("SendData - " + WriteFrame(0x00, 2)));
  ASSERT_TRUE(StatusLine(p, "Settings saved successfully."));
  ASSERT_TRUE(Click(p, kFactory));
  ASSERT_TRUE(AnswerYes(p));
  EXPECT_TRUE(StatusLine(p, "Factory settings restored successfully.")) << p.Trace();
  EXPECT_TRUE(Shows(p, kPrecockOff, "a"));
  ASSERT_TRUE(Reconnect(p));
  EXPECT_TRUE(Shows(p, kPrecockOff, "a"));
  p.Stop();
  const std::vector<LoggedRequest> requests = p.Requests();
  EXPECT_TRUE(std::any_of(requests.begin(), requests.end(),
                          [](const LoggedRequest& r) { return r.bytes == kRestoreFactoryFrame; }));
  const std::vector<std::string> writes = Writes(p);
  for (int address : {0x70, 0x71, 0x72}) EXPECT_EQ(Contains(writes, WriteFrame(address, 0)), v3) << address;
}

// The Regional Lock switched on and off again across a reconnect: the unit
// keeps the lock byte 0x40, the adapter is told, the locked settings are
// held, and the second question switches it off.
TEST_P(ProgramSettingsOnUnit, RegionalLockIsSwitchedOnAndOff) {
  ProgramUnderTest p;
  ASSERT_TRUE(OpenSettings(p, GetParam(), kAutomaticSaving));
  ASSERT_TRUE(p.Shows(kRegionalLock.x, kPage + kRegionalLock.y, "p_settings/btn_rl_n.png"));
  EXPECT_TRUE(p.TraceHas("\n\n\nPADRIX ADVANCED\n\n\n")) << p.Trace();
  ASSERT_TRUE(Click(p, kRegionalLock));
  ASSERT_TRUE(AnswerYes(p));
  EXPECT_TRUE(StatusLine(p, "Regional Lock state changed successfully.")) << p.Trace();
  EXPECT_TRUE(Sent(p, AdapterLockFrame(1)));
  EXPECT_TRUE(Sent(p, WriteFrame(0x40, 1))) << "the unit was not told";
  EXPECT_TRUE(Sent(p, WriteFrame(0x05, 1)));  // the fire selector held at SEMI

  ASSERT_TRUE(Reconnect(p));
  ASSERT_TRUE(Click(p, kRegionalLock));
  ASSERT_TRUE(AnswerYes(p));
  EXPECT_TRUE(WaitForCount(p, "status line: Regional Lock state changed successfully.", 2)) << p.Trace();
  EXPECT_TRUE(Sent(p, AdapterLockFrame(0))) << "the lock was lost on the reconnect";
  EXPECT_TRUE(Sent(p, WriteFrame(0x40, 0)));
  p.Stop();
}

// Where the lock is not offered the page says so or shows no button.
TEST(ProgramSettings, RegionalLockIsRefusedWhereTheFirmwareOrAdapterLacksIt) {
  {
    ProgramUnderTest p;
    ASSERT_TRUE(OpenSettings(p, "v2,normal,1.8", kAutomaticSaving));
    ASSERT_TRUE(p.Shows(kRegionalLock.x, kPage + kRegionalLock.y, "p_settings/btn_rl_n.png"));
    ASSERT_TRUE(Click(p, kRegionalLock));
    EXPECT_TRUE(StatusLine(p, "Current firmware version number does not support Regional Lock."));
    EXPECT_FALSE(p.WaitForWindow(kQuestionWidth, kQuestionHeight, 500));
    p.Stop();
    for (const LoggedRequest& r : p.Requests()) EXPECT_EQ(r.bytes.rfind("ab 05 36 ", 0), std::string::npos) << r.bytes;
    EXPECT_FALSE(Contains(Writes(p), WriteFrame(0x40, 1)));
  }
  {
    ProgramUnderTest p;
    ASSERT_TRUE(OpenSettings(p, "v3,advanced,0.4,adapter-rl=no", kAutomaticSaving));
    EXPECT_TRUE(p.ShowsPart(kRegionalLock.x, kPage + kRegionalLock.y, "p_settings/bg.png",
                            {kRegionalLock.x, kRegionalLock.y, kRegionalLock.width, kRegionalLock.height}));
    EXPECT_TRUE(p.TraceHas("\n\n\nPADRIX NORMAL\n\n\n")) << p.Trace();
    EXPECT_FALSE(p.TraceHas("PADRIX ADVANCED")) << p.Trace();
  }
}

// A write the unit refuses: the bytes before it stay written, the status
// line tells, and the page shows what the unit really holds.
TEST_P(ProgramSettingsOnUnit, ARefusedWriteShowsTheFailureAndTheUnitsValues) {
  ProgramUnderTest p;
  ASSERT_TRUE(OpenSettings(p, std::string(GetParam()) + ",refuse-write=1", kManualSaving));
  ASSERT_TRUE(Click(p, kPrecockAuto));
  ASSERT_TRUE(Click(p, kBurst5));
  EXPECT_TRUE(Shows(p, kBurst5, "a"));
  ASSERT_TRUE(Click(p, kSave));
  EXPECT_TRUE(StatusLine(p, "Unexpected error occurred during saving configuration.")) << p.Trace();
  EXPECT_TRUE(Shows(p, kPrecockAuto, "a"));
  EXPECT_TRUE(Shows(p, kBurst3, "a")) << "the refused value is shown";
  p.Stop();
  EXPECT_EQ(Writes(p), (std::vector<std::string>{WriteFrame(0x00, 2), WriteFrame(0x01, 3)}));
}
// Cycle detection switched off on the settings page takes the two-stage
// trigger choice away on the sensors page at once, before any save, and
// gives it back when switched on again.
TEST(ProgramSettings, TheSensorsPageFollowsCycleDetectionChosenHere) {
  for (const TriggerModeRow& row : kTriggerModeRows) {
    SCOPED_TRACE(row.scenario);
    ProgramUnderTest p;
    ASSERT_TRUE(OpenSettings(p, row.scenario, kManualSaving));
    ASSERT_TRUE(Click(p, kCycleOff));
    ASSERT_TRUE(Shows(p, kCycleOff, "a"));
    ASSERT_TRUE(p.Click(kSensorsTabX, kSettingsTabY));
    EXPECT_TRUE(p.ShowsPart(row.x, row.y, row.unavailable, row.label));

    ASSERT_TRUE(p.Click(kSettingsTabX, kSettingsTabY));
    ASSERT_TRUE(Click(p, kCycleOn));
    ASSERT_TRUE(Shows(p, kCycleOn, "a"));
    ASSERT_TRUE(p.Click(kSensorsTabX, kSettingsTabY));
    EXPECT_TRUE(p.ShowsPart(row.x, row.y, row.available, row.label));
    EXPECT_FALSE(p.TraceHas("SendData - ab 06 77")) << "written in manual saving";
  }
}

// The two-stage trigger switched on from the sensors page while precocking
// is SMART: the rules forbid the two together, so the page's save writes
// precocking OFF with the trigger choice, and the settings page shows it.
TEST(ProgramSettings, TheTwoStageTriggerChosenOnTheSensorsPageTurnsSmartPrecockingOff) {
  for (const TwoStageOn& row : kTwoStageOn) {
    SCOPED_TRACE(row.scenario);
    ProgramUnderTest p;
    ASSERT_TRUE(OpenSettings(p, row.scenario, kAutomaticSaving));
    const std::string saved = "status line: Settings saved successfully.";
    std::size_t saves = 0;
    if (row.startsOn) {
      ASSERT_TRUE(p.Click(kSensorsTabX, kSettingsTabY));
      ASSERT_TRUE(p.Shows(304, 114, "main/MENU_SENSORS_a.png"));
      ASSERT_TRUE(p.Click(row.offX, row.y));
      ASSERT_TRUE(WaitForCount(p, saved, ++saves)) << p.Trace();
      ASSERT_TRUE(p.Click(kSettingsTabX, kSettingsTabY));
      ASSERT_TRUE(p.Shows(155, 114, "main/MENU_SETTINGS_a.png"));
    }
    ASSERT_TRUE(Click(p, kPrecockSmart));
    ASSERT_TRUE(p.WaitForTrace("SendData - " + WriteFrame(0x00, 1))) << p.Trace();
    ASSERT_TRUE(WaitForCount(p, saved, ++saves));

    ASSERT_TRUE(p.Click(kSensorsTabX, kSettingsTabY));
    ASSERT_TRUE(p.Shows(304, 114, "main/MENU_SENSORS_a.png"));
    ASSERT_TRUE(p.Click(row.x, row.y));
    EXPECT_TRUE(p.WaitForTrace("SendData - " + WriteFrame(0x00, 0))) << "SMART stayed in the unit\n" << p.Trace();
    EXPECT_TRUE(WaitForCount(p, saved, ++saves));

    ASSERT_TRUE(p.Click(kSettingsTabX, kSettingsTabY));
    EXPECT_TRUE(Shows(p, kPrecockOff, "a"));
    EXPECT_TRUE(p.Shows(kPrecockSmart.stripX + kPrecockSmart.left, kPage + kPrecockSmart.stripY + kPrecockSmart.top,
                        "p_settings/s3_pcm_v2_2_off.png"))
        << "SMART still offered with the two-stage trigger";
    ASSERT_TRUE(p.Stop());
    EXPECT_EQ(LastWrite(p, 0x00), 0);
    const int mode = LastWrite(p, row.address);
    ASSERT_NE(mode, -1) << "the trigger choice was not written";
    EXPECT_EQ(mode & row.bit, row.bit);
  }
}

// A failure stays on the status line when the unit goes away; a success
// does not. The same outcome twice in a row is shown twice.
TEST(ProgramSettings, AFailureOutlivesTheUnitAndARepeatedOutcomeIsShownAgain) {
  {
    ProgramUnderTest p;
    ASSERT_TRUE(OpenSettings(p, "v2,normal,2.2,refuse-write=1", kManualSaving));
    ASSERT_TRUE(Click(p, kBurst5));
    ASSERT_TRUE(Click(p, kSave));
    const std::string failure = "Unexpected error occurred during saving configuration.";
    ASSERT_TRUE(StatusLine(p, failure)) << p.Trace();
    ASSERT_TRUE(p.EmulatorCommand("unit none"));
    ASSERT_TRUE(p.Shows(699, 698, "main/firm_none_n.png", 15000)) << p.Trace();
    EXPECT_EQ(LastStatusLine(p), failure);
  }
  {
    ProgramUnderTest p;
    ASSERT_TRUE(OpenSettings(p, "v3,advanced,0.4", kAutomaticSaving));
    for (int round = 1; round <= 2; ++round) {
      ASSERT_TRUE(Click(p, kRegionalLock));
      ASSERT_TRUE(AnswerYes(p));
      EXPECT_TRUE(WaitForCount(p, "status line: Regional Lock state changed successfully.", std::size_t(round)))
          << round << "\n" << p.Trace();
    }
    EXPECT_TRUE(Sent(p, WriteFrame(0x40, 0))) << "switched off again";
  }
}

// Units whose version has a second minor digit get the rules of their own
// version: 2.05 has no active brake yet (2.1 brings it), 1.65 and 1.75 are
// neither 1.7 nor 1.8 and reach the unit's own Regional Lock check.
TEST(ProgramSettings, VersionsWithTwoMinorDigitsGetTheirOwnRules) {
  const struct {
    const char* scenario;
    bool activeBrake;
    const char* lockOutcome;
  } rows[] = {
      {"v2,normal,1.65", false, "Regional Lock is not supported by current firmware version number."},
      {"v2,normal,1.75", false, "Regional Lock is not supported by current firmware version number."},
      {"v2,normal,2.05", false, "Regional Lock state changed successfully."},
      {"v2,normal,2.15", true, "Regional Lock state changed successfully."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.scenario);
    ProgramUnderTest p;
    ASSERT_TRUE(OpenSettings(p, row.scenario, kAutomaticSaving));
    // The strip's caption, left of its buttons.
    EXPECT_TRUE(p.ShowsPart(612, kPage + 375,
                            row.activeBrake ? "p_settings/pasek_aab_on.png" : "p_settings/pasek_aab_off.png",
                            {0, 0, 200, 44}));
    EXPECT_FALSE(p.TraceHas("status line: Currently connected ZIREL V2 version is not supported."));
    ASSERT_TRUE(Click(p, kRegionalLock));
    ASSERT_TRUE(AnswerYes(p)) << "refused before the question";
    EXPECT_TRUE(StatusLine(p, row.lockOutcome)) << p.Trace();
  }
}

}  // namespace
