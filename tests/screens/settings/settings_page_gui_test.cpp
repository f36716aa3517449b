// The real settings page on a frame under Xvfb with the shipped pictures:
// clicks through the X server at the page's positions, worker snapshots fed
// in, raised events, questions and the status line checked.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/image.h>
#include <wx/uiaction.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "controls/btmp_button.h"
#include "controls/image_panel.h"
#include "controls/toggle_btmp_button.h"
#include "core/config_store.h"
#include "core/language_resources.h"
#include "core/version_number.h"
#include "screens/main/main_screen_events.h"
#include "screens/settings/settings_catalogue.h"
#include "screens/settings/settings_page.h"
#include "tests/support/fake_screen_context.h"
#include "tests/support/gui_test_main.h"

using namespace voltrane;
using voltrane::testing::FakeScreenContext;
using voltrane::testing::PumpUntil;

namespace {

// Borrows PumpUntil's event loop for a plain delay: the predicate turns true at the deadline, and
// the extra 500 ms keep PumpUntil's own limit from ending the wait first.
void PumpFor(int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  PumpUntil([until] { return std::chrono::steady_clock::now() >= until; }, ms + 500);
}

// Builds the identity of a connected unit running its main program. The lock is off unless asked
// for, so only the tests about Regional Lock need the last argument.
DeviceIdentity Unit(const char* type, const char* firmware, double version, bool lock = false) {
  DeviceIdentity id;
  id.device = "ZIREL";
  id.deviceType = type;
  id.firmwareType = firmware;
  id.firmwareState = "MAIN_PROGRAM";
  id.versionHundredths = VersionHundredths(version);
  id.regionalLock = lock;
  return id;
}

// The unit's settings as a snapshot would carry them.
SettingsViewEventData Snapshot(std::uint16_t flags, std::map<int, int> changes = {}) {
  SettingsViewEventData data;
  data.flags = flags;
  // The position in this list is the setting number. The first 16 entries belong to the rows the
  // tests loop over; battery protection, for example, is entry 8 and has the value 1 here.
  data.values = {3, 2, 2, 1, 4, 1, 2, 3, 1, 2, 1, 0, 1, 2, 1, 3, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0};
  // Overwrites single entries by setting number, so a test names only what differs from the list
  // above. Each key has to be a valid position in values, as nothing here checks it.
  for (const auto& [index, value] : changes) data.values[static_cast<std::size_t>(index)] = static_cast<std::int16_t>(value);
  return data;
}

class SettingsPageTest : public ::testing::Test {
 protected:
  // Tests begin with manual saving; one that needs automatic saving calls Build("1") itself and
  // gets a fresh page.
  void SetUp() override { Build("0"); }
  void TearDown() override {
    // Lets go of the mouse button in case a test stopped between press and release, so the next
    // page does not start with it held down.
    m_sim.MouseUp();
    // The page's pictures must outlive its windows.
    m_frame->Destroy();
    // Destroy only schedules the deletion of a top-level window. The events must run until
    // wxWidgets' window list is empty, and only then may the page and its pictures go.
    PumpUntil([] { return wxTopLevelWindows.empty(); });
    m_page.reset();
  }

  void Build(const char* autoSave) {
    // A test may call Build again in its body. The old frame and page are then taken down in the
    // proper order first; on the call from SetUp there is no frame yet and nothing to do.
    if (m_frame) TearDown();
    m_config = std::make_unique<ConfigStore>((std::filesystem::temp_directory_path() / "settings_page_test.ini").string());
    // Written before the page is constructed, because the saving mode is expected to be right as
    // soon as Build returns.
    m_config->SetConfigValue("AutoSave", autoSave);
    // Without a border and at the screen's origin, page positions equal screen positions, and the
    // frame covers just the 1200 x 554 area that Shot cuts out.
    m_frame = new wxFrame(nullptr, wxID_ANY, "settings", wxPoint(0, 0), wxSize(1200, 554), wxBORDER_NONE);
    m_context = std::make_unique<FakeScreenContext>(*m_frame, m_resources, *m_config);
    m_page = std::make_unique<SettingsPage>(m_frame, *m_context);
    m_frame->Show();
    ASSERT_TRUE(PumpUntil([this] { return m_frame->IsShownOnScreen(); }));
    PumpFor(100);
  }

  // Hands the snapshot to the page directly, in the same call, so the result can be checked on the
  // next line without pumping events.
  void Feed(const SettingsViewEventData& data) {
    m_page->OnNotification(Notification{NotificationType::EVT_WK_SETTINGS_VIEW, data});
  }
  void Identify(const DeviceIdentity& identity) {
    // OnIdentityChanged carries no identity, so the context must already hold the new one when the
    // page is told.
    m_context->identity = identity;
    m_page->OnIdentityChanged();
  }

  // Clicks the middle of an option button at its place on its strip.
  void ClickOption(int setting, int option) {
    // The setting must have a row on this page, since the result is dereferenced at once. An
    // option that is not in the row leads to no click at all.
    const SettingsRowLayout& row = *RowOfSetting(setting);
    for (const OptionButtonLayout& b : row.buttons) {
      if (b.option != option) continue;
      // Button positions are relative to the strip, so the row's origin is added first. A row at x
      // 100 with a button at left 20 and width 40 is clicked at x 100 + 20 + 20 = 140.
      ClickAt(wxPoint(row.x + b.left + b.width / 2, row.y + b.top + b.height / 2));
    }
  }
  void ClickAt(wxPoint onPage) {
    // The pointer goes there first and the events are pumped, so the button has seen the mouse
    // arrive before it is pressed.
    m_sim.MouseMove(m_page->Panel()->ClientToScreen(onPage));
    PumpFor(40);
    m_sim.MouseClick();
    // Past the buttons' 250 ms filter, so the next click on the same button counts.
    PumpFor(300);
  }
  // The command positions are written as the button's corner plus an offset into it: Save is hit
  // at (30 + 50, 508 + 14) = (80, 522). They have to be changed together with the page's layout.
  void ClickSave() { ClickAt(wxPoint(30 + 50, 508 + 14)); }
  void ClickRead() { ClickAt(wxPoint(143 + 50, 508 + 14)); }
  void ClickDefaults() { ClickAt(wxPoint(257 + 100, 508 + 14)); }
  void ClickAutosave() { ClickAt(wxPoint(491 + 50, 514 + 8)); }
  void ClickFactory() { ClickAt(wxPoint(986 + 90, 508 + 14)); }
  void ClickRegionalLock() { ClickAt(wxPoint(796 + 90, 508 + 14)); }

  // Gives the chosen option of a row, or -1 when the row has none chosen, as for ActiveBreak on an
  // old V2.
  int Shown(int setting) const { return m_page->ShownValue(setting); }

  // The page as the X server shows it, saved when VOLTRANE_SETTINGS_SHOTS names a folder.
  void Shot(const std::string& name) {
    const char* dir = std::getenv("VOLTRANE_SETTINGS_SHOTS");
    if (!dir) return;
    // Gives the page time to finish painting, as the grab reads the screen and not the widgets.
    PumpFor(300);
    // Needs Python with Pillow at this path and DISPLAY set. A grab that fails makes the test
    // fail, but only in runs that asked for pictures.
    const std::string command = "/usr/bin/python3 -c \"from PIL import ImageGrab; ImageGrab.grab(xdisplay='" +
                                std::string(std::getenv("DISPLAY")) + "').crop((0, 0, 1200, 554)).save('" + dir + "/" +
                                name + ".png')\"";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
  }

  // The language is fixed to English because the tests compare status lines and questions word for
  // word.
  LanguageResources m_resources{"en", VOLTRANE_BINARY_DIR};
  std::unique_ptr<ConfigStore> m_config;
  // A plain pointer because wxWidgets deletes top-level windows itself after Destroy; a smart
  // pointer would delete the frame a second time.
  wxFrame* m_frame = nullptr;
  std::unique_ptr<FakeScreenContext> m_context;
  // Declared after the context and the configuration it is built on, so that it is destroyed
  // before them.
  std::unique_ptr<SettingsPage> m_page;
  wxUIActionSimulator m_sim;
};

TEST_F(SettingsPageTest, SavingModeFollowsTheAutoSaveOption) {
  // Only the exact text "1" switches automatic saving on. An empty value, "yes" and even "1 " with
  // a trailing blank all mean manual saving.
  const struct {
    const char* value;
    bool automatic;
  } cases[] = {{"1", true}, {"0", false}, {"", false}, {"yes", false}, {"1 ", false}};
  for (const auto& c : cases) {
    Build(c.value);
    EXPECT_EQ(m_page->AutomaticSaving(), c.automatic) << '"' << c.value << '"';
    EXPECT_EQ(m_page->SaveButton()->GetActive(), !c.automatic) << '"' << c.value << '"';
    EXPECT_EQ(m_page->ReadButton()->GetActive(), !c.automatic) << '"' << c.value << '"';
    // Toggle buttons count the other way round from what one may expect: state 0 is chosen and
    // state 1 is not chosen.
    EXPECT_EQ(m_page->AutosaveButton()->GetState(), c.automatic ? 0 : 1) << '"' << c.value << '"';
  }
}

TEST_F(SettingsPageTest, StartsWithTheBuiltOptionsAndCellRowsInactive) {
  // Indexed by setting number. Battery protection, entry 8, starts at 0, which is why the cell and
  // low battery rows are inactive below.
  const int start[] = {0, 0, 0, 0, 1, 0, 5, 0, 0, 0, 0, 1, 1, 1, 0, 6};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(Shown(i), start[i]) << "setting " << i;
  EXPECT_EQ(m_page->OptionButton(D_Setting_SniperDelay, kVibrationOption)->GetState(), 1);
  EXPECT_FALSE(m_page->OptionButton(D_Setting_BatteryCell, 2)->GetActive());
  EXPECT_FALSE(m_page->OptionButton(D_Setting_LowBatWarning, 1)->GetActive());
  EXPECT_FALSE(m_page->RegionalLockButton()->IsShown());
  EXPECT_EQ(m_page->OptionButton(D_Setting_FireSelectorMode, 3)->GetName(), "ID_BTN_CONF_FSM_3");
  EXPECT_EQ(m_page->OptionButton(D_Setting_SniperDelay, kVibrationOption)->GetName(), "ID_BTN_CONF_SD_VIB");
  EXPECT_EQ(m_page->Panel()->GetSize(), wxSize(1200, 554));

  // Inactive and not always clickable: the click is swallowed.
  ClickOption(D_Setting_BatteryCell, 2);
  EXPECT_EQ(Shown(D_Setting_BatteryCell), 0);
  EXPECT_TRUE(m_context->raised.empty());
  Shot("start_manual");
}

TEST_F(SettingsPageTest, OptionClicksChangeTheRowAndSaveOnlyInAutomaticMode) {
  ClickOption(D_Setting_FireSelectorMode, 3);
  EXPECT_EQ(Shown(D_Setting_FireSelectorMode), 3);
  // Choosing option 3 must release option 0, the one chosen at the start; state 1 means not
  // chosen.
  EXPECT_EQ(m_page->OptionButton(D_Setting_FireSelectorMode, 0)->GetState(), 1);
  EXPECT_TRUE(m_context->raised.empty()) << "manual saving sends nothing";

  // Battery protection on makes the cell rows available at once.
  ClickOption(D_Setting_BatteryProtection, 1);
  EXPECT_TRUE(m_page->OptionButton(D_Setting_BatteryCell, 2)->GetActive());
  ClickOption(D_Setting_BatteryCell, 2);
  EXPECT_EQ(Shown(D_Setting_BatteryCell), 2);

  // The new page comes with a new context, so the count of raised events starts from zero again.
  Build("1");
  ClickOption(D_Setting_Burst, 3);
  ClickOption(D_Setting_Burst, 3);
  EXPECT_EQ(Shown(D_Setting_Burst), 3);
  EXPECT_EQ(m_context->CountRaised(EVT_MS_SAVE_SETTINGS), 2) << "also for the option already chosen";
}

TEST_F(SettingsPageTest, SniperDelayAndVibrationKeepEachOther) {
  ClickOption(D_Setting_SniperDelay, 2);
  ClickOption(D_Setting_SniperDelay, kVibrationOption);
  // One value holds both choices: vibration is the bit 0x80 and the delay sits in the low bits, so
  // delay 2 with vibration gives 0x80 + 2 = 0x82.
  EXPECT_EQ(Shown(D_Setting_SniperDelay), 0x82);
  // A new delay replaces only the low bits: 0x82 becomes 0x83, and with delay 0 the value is 0x80,
  // not 0.
  ClickOption(D_Setting_SniperDelay, 3);
  EXPECT_EQ(Shown(D_Setting_SniperDelay), 0x83);
  ClickOption(D_Setting_SniperDelay, 0);
  EXPECT_EQ(Shown(D_Setting_SniperDelay), 0x80);
  // A second click on vibration takes its bit away again, 0x80 to 0, and leaves the delay at 0.
  ClickOption(D_Setting_SniperDelay, kVibrationOption);
  EXPECT_EQ(Shown(D_Setting_SniperDelay), 0);
}

TEST_F(SettingsPageTest, InactiveClicksExplainWhy) {
  const wxString basic = "Basic firmware does not support this setting. Please upgrade your ZIREL.";
  const wxString lock = "Regional Lock is active. Function not available.";
  // Each case gives a unit, the inactive button to click and the expected status line. The first
  // unit is both Basic and locked and shows that the Basic message takes precedence; an empty
  // message means the click is swallowed silently.
  const struct {
    DeviceIdentity id;
    int setting, option;
    wxString message;
  } cases[] = {
      {Unit("V3", "BASIC", 1.0, true), D_Setting_FireSelectorMode, 3, basic},
      {Unit("V3", "NORMAL", 1.0, true), D_Setting_FireSelectorMode, 4, lock},
      {Unit("V3", "NORMAL", 1.0, true), D_Setting_FireSelectorMode, 0, lock},
      {Unit("V3", "NORMAL", 1.0, true), D_Setting_CycleDetection, 0, lock},
      {Unit("V3", "BASIC", 1.0), D_Setting_PrecockingMode, 1, basic},
      {Unit("V3", "BASIC", 1.0), D_Setting_SniperDelay, kVibrationOption, basic},
      {Unit("V3", "BASIC", 1.0), D_Setting_FireSelectorMode, 5, basic},
      {Unit("V3", "NORMAL", 1.0, true), D_Setting_Burst, 1, ""},  // not always clickable
      {Unit("V3", "NORMAL", 1.0, true), D_Setting_BurstMode, 0, ""},
  };
  for (const auto& c : cases) {
    Identify(c.id);
    Feed(Snapshot(0x003));
    // Stops here if the button is active, because the click would then choose the option and say
    // nothing about the guard.
    ASSERT_FALSE(m_page->OptionButton(c.setting, c.option)->GetActive()) << c.setting << "/" << c.option;
    const int before = Shown(c.setting);
    m_context->status.clear();
    // Red serves as a marker: it stays only if the guard writes its text without setting a colour.
    m_context->statusColour = *wxRED;
    ClickOption(c.setting, c.option);
    EXPECT_EQ(m_context->status, c.message) << c.setting << "/" << c.option;
    EXPECT_EQ(m_context->statusColour, *wxRED) << "a guard keeps the line's colour";
    EXPECT_EQ(Shown(c.setting), before);
    EXPECT_TRUE(m_context->raised.empty());
  }

  // With nothing connected the Basic guard stays silent, whatever the type says.
  DeviceIdentity none;
  none.firmwareType = "BASIC";
  Identify(none);
  Feed(Snapshot(0x003));
  m_context->status.clear();
  ASSERT_FALSE(m_page->OptionButton(D_Setting_PrecockingMode, 0)->GetActive());
  ClickOption(D_Setting_PrecockingMode, 0);
  EXPECT_EQ(m_context->status, "");
}

TEST_F(SettingsPageTest, SnapshotsSetValuesAndLooks) {
  Identify(Unit("V3", "NORMAL", 1.0));
  Feed(Snapshot(0x003, {{D_Setting_BatteryProtection, 0}}));
  // The snapshot's first 16 values with one difference, entry 8, where battery protection was
  // changed from 1 to 0.
  const int expected[] = {3, 2, 2, 1, 4, 1, 2, 3, 0, 2, 1, 0, 1, 2, 1, 3};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(Shown(i), expected[i]) << "setting " << i;
  auto* bcStrip = static_cast<ImagePanel*>(m_page->Strip(D_Setting_BatteryCell));
  // Looks are compared by the address of the picture, not by its pixels, so a strip that switches
  // looks has to point to another bitmap.
  const wxBitmap* offLook = bcStrip->GetImage();
  EXPECT_FALSE(m_page->OptionButton(D_Setting_BatteryCell, 0)->GetActive());

  // Battery protection LIFE: the cell rows come back with their available strip.
  Feed(Snapshot(0x003, {{D_Setting_BatteryProtection, 2}}));
  EXPECT_TRUE(m_page->OptionButton(D_Setting_BatteryCell, 0)->GetActive());
  EXPECT_NE(bcStrip->GetImage(), offLook);
  Shot("v3_life");

  // Regional Lock: selector mode forced to SAFE-SEMI-SEMI, only that option left.
  Identify(Unit("V3", "NORMAL", 1.0, true));
  Feed(Snapshot(0x003));
  // The snapshot carries 3 for this row, yet 1 is shown: the lock overrides what the unit
  // reported.
  EXPECT_EQ(Shown(D_Setting_FireSelectorMode), 1);
  EXPECT_TRUE(m_page->OptionButton(D_Setting_FireSelectorMode, 1)->GetActive());
  EXPECT_FALSE(m_page->OptionButton(D_Setting_FireSelectorMode, 0)->GetActive());
  EXPECT_FALSE(m_page->OptionButton(D_Setting_Burst, 0)->GetActive());
  EXPECT_FALSE(m_page->OptionButton(D_Setting_CycleDetection, 0)->GetActive());
  EXPECT_TRUE(m_page->OptionButton(D_Setting_CycleDetection, 1)->GetActive());
  Shot("v3_lock");

  // An old V2 without active brake: no ActiveBreak option chosen.
  Identify(Unit("V2", "NORMAL", 1.8));
  Feed(Snapshot(0x003));
  EXPECT_EQ(Shown(D_Setting_ActiveBreak), -1);
  EXPECT_FALSE(m_page->OptionButton(D_Setting_ActiveBreak, 0)->GetActive());
  EXPECT_FALSE(m_page->OptionButton(D_Setting_GearRatio, 4)->GetActive());
  // The snapshot after a sensors save runs only the sensors step: still no
  // ActiveBreak to choose.
  Feed(Snapshot(0x022));
  EXPECT_FALSE(m_page->OptionButton(D_Setting_ActiveBreak, 0)->GetActive());
  Shot("v2_old");

  // An identity with nothing filled in is how these tests disconnect the unit.
  Identify(DeviceIdentity{});
  Shot("none");
}

TEST_F(SettingsPageTest, FireSelectorPicturesFollowTheSelectorMode) {
  ToggleBtmpButton* fsm0 = m_page->OptionButton(D_Setting_FireSelectorMode, 0);
  ToggleBtmpButton* fsm1 = m_page->OptionButton(D_Setting_FireSelectorMode, 1);
  const wxBitmap* ordinary = fsm0->ShownPicture();
  const wxBitmap* second = fsm1->ShownPicture();
  ClickOption(D_Setting_Burst, 2);
  EXPECT_EQ(fsm0->ShownPicture(), ordinary) << "no snapshot yet: the selector mode is the built one";

  Identify(Unit("V3", "NORMAL", 1.0));
  // Flags 0x002 in both snapshots, so the selector mode is the only thing that differs between
  // them, and the change of picture can come from nothing else.
  Feed(Snapshot(0x002, {{D_Setting_SelectorMode, 0}}));
  EXPECT_NE(fsm0->ShownPicture(), ordinary);
  EXPECT_EQ(fsm1->ShownPicture(), second) << "option 1 has no picture of its own in the second family";
  Feed(Snapshot(0x002, {{D_Setting_SelectorMode, 1}}));
  EXPECT_EQ(fsm0->ShownPicture(), ordinary) << "back, although the mask did not change";
}

TEST_F(SettingsPageTest, ManualSavingStillTakesTheUnitsSettingsOnConnection) {
  Identify(Unit("V3", "NORMAL", 1.0));
  // The snapshot with only the sensors step comes first on purpose: it must not use up the one
  // time the unit's settings are taken after a connection.
  Feed(Snapshot(0x022));
  Feed(Snapshot(0x009));
  EXPECT_EQ(Shown(D_Setting_FireSelectorMode), 3) << "the first snapshot after a connection is applied";

  // Later snapshots for automatic saving leave manual changes alone.
  ClickOption(D_Setting_Burst, 0);
  Feed(Snapshot(0x009));
  EXPECT_EQ(Shown(D_Setting_Burst), 0);

  // A new connection takes the unit's settings again.
  Identify(DeviceIdentity{});
  // The same unit as before; it is the disconnection in between that makes the page take the
  // settings again, so Burst goes from the manual 0 to 5.
  Identify(Unit("V3", "NORMAL", 1.0));
  Feed(Snapshot(0x009, {{D_Setting_Burst, 5}}));
  EXPECT_EQ(Shown(D_Setting_Burst), 5);
}

TEST_F(SettingsPageTest, SaveNeverSendsStartValuesTheUnitNeverHad) {
  // The rows show built options from the start, but SettingValue reports -1 for those that neither
  // the unit nor a click has set. Only Burst is known here.
  ClickOption(D_Setting_Burst, 3);
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(m_page->SettingValue(i), i == D_Setting_Burst ? std::optional<int>(3) : std::optional<int>(-1))
        << "setting " << i;
  // No value at all differs from -1: the first means the page has no such setting, the second that
  // its value is not known yet.
  EXPECT_EQ(m_page->SettingValue(16), std::nullopt) << "not on this page";

  Feed(Snapshot(0x003));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m_page->SettingValue(i), Shown(i)) << "setting " << i;
}

TEST_F(SettingsPageTest, NineteenToothLeavesItsUnavailableLookOnceAllowed) {
  ToggleBtmpButton* gt4 = m_page->OptionButton(D_Setting_GearRatio, 4);
  const wxBitmap* startLook = gt4->ShownPicture();
  Identify(Unit("V3", "NORMAL", 1.0));
  Feed(Snapshot(0x003));
  EXPECT_TRUE(gt4->GetActive());
  const wxBitmap* allowedLook = gt4->ShownPicture();
  EXPECT_NE(allowedLook, startLook);

  Identify(Unit("V2", "NORMAL", 1.9));
  Feed(Snapshot(0x003));
  EXPECT_FALSE(gt4->GetActive());
  ClickOption(D_Setting_GearRatio, 4);
  // The snapshot's gear ratio is 1, and the click on the inactive option 4 must leave it there.
  EXPECT_EQ(Shown(D_Setting_GearRatio), 1);
}

TEST_F(SettingsPageTest, AutomaticSavingAsksBeforeDroppingUnsavedChanges) {
  ClickAutosave();
  EXPECT_TRUE(m_context->questions.empty()) << "nothing to drop";
  EXPECT_EQ(m_context->CountRaised(EVT_MS_AUTOSAVE_ON), 1);
  EXPECT_FALSE(m_page->SaveButton()->GetActive());
  EXPECT_FALSE(m_page->ReadButton()->GetActive());

  ClickAutosave();
  EXPECT_TRUE(m_page->SaveButton()->GetActive());
  EXPECT_EQ(m_context->raised.size(), 1u) << "back to manual raises nothing";

  // A change made in manual saving is what makes the next switch ask. Answering no keeps manual
  // saving and the change, so the switch after that asks again.
  ClickOption(D_Setting_Burst, 0);
  m_context->answerYes = false;
  ClickAutosave();
  EXPECT_EQ(m_context->questions.size(), 1u);
  EXPECT_FALSE(m_page->AutomaticSaving());
  EXPECT_EQ(m_context->CountRaised(EVT_MS_AUTOSAVE_ON), 1);

  m_context->answerYes = true;
  ClickAutosave();
  EXPECT_TRUE(m_page->AutomaticSaving());
  EXPECT_EQ(m_context->CountRaised(EVT_MS_AUTOSAVE_ON), 2);

  // Saved changes are not asked about.
  ClickAutosave();
  ClickOption(D_Setting_Burst, 2);
  ClickSave();
  EXPECT_EQ(m_context->CountRaised(EVT_MS_SAVE_SETTINGS), 1);
  ClickAutosave();
  // Still the two questions from before, the refused and the accepted one: Save has cleared the
  // unsaved mark, so this switch adds none.
  EXPECT_EQ(m_context->questions.size(), 2u);
}

TEST_F(SettingsPageTest, CommandsAskAndRaise) {
  ClickRead();
  EXPECT_EQ(m_context->CountRaised(EVT_MS_READ_SETTINGS), 1);

  // Defaults in manual saving: the view only.
  Identify(Unit("V3", "NORMAL", 1.0));
  // Moves the row away from the default value 5 first, so that the check after loading the
  // defaults proves something.
  ClickOption(D_Setting_RofControl, 1);
  ClickDefaults();
  EXPECT_EQ(m_context->status, "Default settings loaded - press Save to confirm changes.");
  EXPECT_EQ(Shown(D_Setting_RofControl), 5);
  EXPECT_TRUE(m_context->questions.empty());
  EXPECT_EQ(m_context->CountRaised(EVT_MS_DEFAULT_SETTINGS), 0);

  m_context->answerYes = false;
  ClickFactory();
  // The fake context records a question as its title and its text joined by a bar.
  EXPECT_EQ(m_context->questions.back(), "Restore factory settings|Do you want to restore factory settings?");
  EXPECT_EQ(m_context->CountRaised(EVT_MS_FACTORY_SETTINGS), 0);
  m_context->answerYes = true;
  ClickFactory();
  EXPECT_EQ(m_context->CountRaised(EVT_MS_FACTORY_SETTINGS), 1);

  // With automatic saving the same button asks and raises an event instead of changing only the
  // view. The new context also starts with its own default answer, and the count of 1 depends on
  // that being yes.
  Build("1");
  ClickDefaults();
  EXPECT_EQ(m_context->questions.back(), "Default settings|Do you want to load default settings?");
  EXPECT_EQ(m_context->CountRaised(EVT_MS_DEFAULT_SETTINGS), 1);
  ClickSave();
  ClickRead();
  EXPECT_TRUE(m_context->CountRaised(EVT_MS_SAVE_SETTINGS) == 0 && m_context->CountRaised(EVT_MS_READ_SETTINGS) == 0)
      << "inactive in automatic saving";
}

TEST_F(SettingsPageTest, RowChangesByClickAreReportedAfterTheViewUpdate) {
  int calls = 0;
  int cycleDetectionSeen = -1;
  m_page->SetRowsChangedListener([&] {
    ++calls;
    // Reads the row from inside the callback, which proves the order: the row starts at 1, so
    // seeing 0 means the view was updated before the report.
    cycleDetectionSeen = Shown(D_Setting_CycleDetection);
  });
  ClickOption(D_Setting_CycleDetection, 0);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(cycleDetectionSeen, 0) << "reported before the row changed";
  ClickDefaults();
  // Loading the defaults sets many rows but is reported once, not once per row.
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(cycleDetectionSeen, 1) << "the defaults' value";
  // Commands that change no row, and a swallowed click, report nothing.
  ClickSave();
  ClickRead();
  ClickOption(D_Setting_BatteryCell, 2);
  ClickAutosave();
  EXPECT_EQ(calls, 2);
  // Automatic saving reports as well.
  ClickOption(D_Setting_Burst, 3);
  EXPECT_EQ(calls, 3);
}

TEST_F(SettingsPageTest, RegionalLockButtonFollowsTheAdapterAndChecksTheUnit) {
  const auto edition = [this](bool present, bool main, std::uint8_t capable) {
    m_page->OnNotification(Notification{NotificationType::EVT_WK_ADAPTER_EDITION,
                                        AdapterEditionEventData{present, main, capable}});
    PumpFor(50);
  };
  // An adapter that is present but not in its main program does not bring up the button.
  edition(true, false, 1);
  EXPECT_FALSE(m_page->RegionalLockButton()->IsShown());
  edition(true, true, 1);
  ASSERT_TRUE(m_page->RegionalLockButton()->IsShown());

  ClickRegionalLock();
  EXPECT_EQ(m_context->status, "Not available.");

  // Just these versions are refused, not everything below a limit: 1.65 and 1.75 are asked about
  // further down.
  for (const double old : {1.7, 1.8}) {
    // Set without telling the page, so the button has to look up the identity at the moment of the
    // click.
    m_context->identity = Unit("V2", "NORMAL", old);
    m_context->statusColour = *wxRED;
    ClickRegionalLock();
    EXPECT_EQ(m_context->status, "Current firmware version number does not support Regional Lock.");
    EXPECT_EQ(m_context->statusColour, *wxRED);
  }
  EXPECT_TRUE(m_context->questions.empty());

  const struct {
    DeviceIdentity id;
    const char* question;
  } asks[] = {{Unit("V2", "NORMAL", 1.9), "Regional Lock|Regional Lock is currently inactive.\nDo you want to activate it?"},
              {Unit("V2", "NORMAL", 1.75), "Regional Lock|Regional Lock is currently inactive.\nDo you want to activate it?"},
              {Unit("V2", "NORMAL", 1.65), "Regional Lock|Regional Lock is currently inactive.\nDo you want to activate it?"},
              {Unit("V3", "NORMAL", 1.7, true),
               "Regional Lock|Regional Lock is currently active.\nDo you want to deactivate it?"}};
  for (const auto& a : asks) {
    m_context->identity = a.id;
    ClickRegionalLock();
    EXPECT_EQ(m_context->questions.back(), a.question);
  }
  // One event for each of the four accepted questions; the refused clicks before them raised none.
  EXPECT_EQ(m_context->CountRaised(EVT_MS_REGIONAL_LOCK), 4);

  edition(false, true, 1);
  EXPECT_FALSE(m_page->RegionalLockButton()->IsShown());
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // InitGoogleTest has to run first, as it reads the test options from the command line, such as a
  // filter. The result becomes the exit code.
  return voltrane::testing::RunGuiTests(argv[0]);
}
