// The options window with the real pictures: clicks through the X server at
// the window's positions, config.ini read back from the private folder.
#include <filesystem>
#include <fstream>

#include "controls/toggle_btmp_button.h"
#include "tests/windows/options/windows_gui_fixture.h"
#include "windows/options/options_frame.h"

namespace windows_test {
namespace {

// Middles of the toggles and buttons on the window.
const wxPoint kUpdateYes(797, 156), kUpdateNo(875, 156), kSoundsOn(797, 246), kSoundsOff(875, 246);
const wxPoint kEnglish(837, 111), kSave(904, 501), kClose(971, 9);

// Make must come before the other helpers, which use m_frame. A test that needs certain stored
// settings puts them into m_store before it calls Make.
class OptionsFrameTest : public WindowsTest {
 protected:
  // The parent frame owns the new window and takes it along when TearDown destroys it, so tests do
  // not delete it.
  OptionsFrame* Make() {
    m_frame =
        new OptionsFrame(m_parent, wxID_ANY, m_resources.get(), m_store.get(), wxPoint(0, 0), wxSize(1000, 528), 0);
    m_frame->Move(0, 0);
    return m_frame;
  }
  void Open() { ShowAndWait(m_frame); }
  void Click(const wxPoint& at) {
    ClickAt(m_frame, at.x, at.y);
    WaitPastClickFilter();
  }
  // State 0 is the chosen button of a pair and 1 the other one. The cast is unchecked, so the name
  // must belong to a ToggleBtmpButton.
  int State(const char* name) { return static_cast<ToggleBtmpButton*>(Named(m_frame, name))->GetState(); }
  OptionsFrame* m_frame = nullptr;
};

TEST_F(OptionsFrameTest, ClosingDropsTheChangesAndWritesNothing) {
  Make();
  Open();
  SaveShot(m_frame, "options");
  EXPECT_EQ(State("ID_BTN_OPT_AUTOCHECKUPDATE_YES"), 0);
  Click(kUpdateNo);
  EXPECT_EQ(State("ID_BTN_OPT_AUTOCHECKUPDATE_NO"), 0);
  EXPECT_EQ(State("ID_BTN_OPT_AUTOCHECKUPDATE_YES"), 1);
  Click(kClose);
  EXPECT_FALSE(m_frame->IsShown());
  EXPECT_EQ(State("ID_BTN_OPT_AUTOCHECKUPDATE_YES"), 0);
  EXPECT_EQ(State("ID_BTN_OPT_AUTOCHECKUPDATE_NO"), 1);
  // SetUp removed the config folder, so a file here could only come from this test.
  EXPECT_FALSE(std::filesystem::exists(m_configPath));
}

TEST_F(OptionsFrameTest, SaveStoresTheTogglesAndWritesConfigIni) {
  Make();
  Open();
  Click(kUpdateNo);
  Click(kSoundsOff);
  Click(kSave);
  EXPECT_FALSE(m_frame->IsShown());
  const auto ini = ReadConfigIni(m_configPath);
  // Save writes the whole set of options, not just the two that were changed.
  EXPECT_EQ(ini.size(), 18u);
  EXPECT_EQ(ini.at("AutoCheckUpdate"), "0");
  EXPECT_EQ(ini.at("Sounds"), "0");
  EXPECT_EQ(ini.at("AutoSave"), "1");
  EXPECT_EQ(ini.at("Language"), "en");
  EXPECT_EQ(m_store->GetConfigValue(OptionsFrame::kSounds), "0");
  // Opened again it shows what was saved.
  Open();
  EXPECT_EQ(State("ID_BTN_OPT_AUTOCHECKUPDATE_NO"), 0);
  EXPECT_EQ(State("ID_BTN_OPT_SOUNDS_OFF"), 0);
}

TEST_F(OptionsFrameTest, ClickingTheChosenToggleChangesNothing) {
  Make();
  Open();
  Click(kSoundsOn);
  EXPECT_EQ(State("ID_BTN_OPT_SOUNDS_ON"), 0);
  EXPECT_EQ(State("ID_BTN_OPT_SOUNDS_OFF"), 1);
}

TEST_F(OptionsFrameTest, SecondClickWithinTheFilterIsIgnored) {
  Make();
  Open();
  ClickAt(m_frame, kUpdateNo.x, kUpdateNo.y);
  EXPECT_EQ(State("ID_BTN_OPT_AUTOCHECKUPDATE_NO"), 0);
  // Puts YES back behind the buttons' back. Otherwise NO would be chosen whether or not the second
  // click counted.
  m_frame->ApplyOption(OptionsFrame::kAutoCheckUpdate, "1");
  // ClickAt, unlike Click, leaves the virtual clock where it is, so this click falls within the
  // filter time.
  ClickAt(m_frame, kUpdateNo.x, kUpdateNo.y);
  EXPECT_EQ(State("ID_BTN_OPT_AUTOCHECKUPDATE_YES"), 0);
  WaitPastClickFilter();
  ClickAt(m_frame, kUpdateNo.x, kUpdateNo.y);
  EXPECT_EQ(State("ID_BTN_OPT_AUTOCHECKUPDATE_NO"), 0);
}

TEST_F(OptionsFrameTest, CloseEventHidesAndRevertsLikeTheCloseButton) {
  Make();
  Open();
  Click(kSoundsOff);
  m_frame->Close();
  Settle();
  EXPECT_FALSE(m_frame->IsShown());
  // An unhandled close event would destroy a wxFrame; this one has to live on to be opened again.
  EXPECT_FALSE(m_frame->IsBeingDeleted());
  EXPECT_EQ(State("ID_BTN_OPT_SOUNDS_ON"), 0);
}

// English is the one language the window offers: any stored language
// shows ENGLISH chosen, and Save stores "en".
TEST_F(OptionsFrameTest, AnyStoredLanguageShowsEnglishAndSaveStoresIt) {
  m_store->SetConfigValue("Language", "pl");
  Make();
  Open();
  EXPECT_EQ(State("ID_BTN_OPT_LANGUAGE_ENGLISH"), 0);
  Click(kEnglish);
  EXPECT_EQ(State("ID_BTN_OPT_LANGUAGE_ENGLISH"), 0) << "a click keeps the one choice";
  Click(kSave);
  EXPECT_EQ(ReadConfigIni(m_configPath).at("Language"), "en");
}

TEST_F(OptionsFrameTest, UnknownStoredSwitchShowsTheDefaultAndSaveStoresIt) {
  std::filesystem::create_directories(ConfigHome() + "/voltrane");
  // The temporary stream closes at the end of the statement, so the text is in the file before the
  // store reads it.
  std::ofstream(m_configPath) << "Sounds=2\r\n";
  m_store->ReadConfigFile();
  // The store keeps the text as it is; falling back to the default is the window's work.
  ASSERT_EQ(m_store->GetConfigValue(OptionsFrame::kSounds), "2");
  Make();
  Open();
  EXPECT_EQ(State("ID_BTN_OPT_SOUNDS_ON"), 0);
  Click(kSoundsOff);
  Click(kClose);
  // The reload leaves the pair as it was.
  EXPECT_EQ(State("ID_BTN_OPT_SOUNDS_OFF"), 0);
  Open();
  Click(kSoundsOn);
  Click(kSave);
  EXPECT_EQ(ReadConfigIni(m_configPath).at("Sounds"), "1");
}

TEST_F(OptionsFrameTest, FailedWriteIsReportedAndTheWindowStaysOpen) {
  // A file where the config folder should be: config.ini cannot be written.
  std::ofstream(ConfigHome() + "/voltrane") << "not a folder";
  Make();
  Open();
  Click(kUpdateNo);
  Click(kSave);
  EXPECT_TRUE(m_frame->IsShown());
  EXPECT_FALSE(m_frame->SaveProblemText().empty());
  // The store takes the new value before the file is written, so it keeps "0" although the write
  // failed.
  EXPECT_EQ(m_store->GetConfigValue(OptionsFrame::kAutoCheckUpdate), "0");
  SaveShot(m_frame, "options_write_failed");
  // With the blocking file gone the folder can be created, and the same Save succeeds and clears
  // the problem text.
  std::filesystem::remove(ConfigHome() + "/voltrane");
  Click(kSave);
  EXPECT_FALSE(m_frame->IsShown());
  EXPECT_TRUE(m_frame->SaveProblemText().empty());
  EXPECT_EQ(ReadConfigIni(m_configPath).at("AutoCheckUpdate"), "0");
}

}  // namespace
}  // namespace windows_test
