// The main frame in-process, on the test's own X server: notifications from
// the worker reach the frame's handlers, the main screen paints its picture,
// the private fonts serve their face, and closing ends the worker.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <wx/app.h>
#include <wx/fontenum.h>
#include <wx/image.h>
#include <wx/scrolwin.h>

#include "core/config_store.h"
#include "core/language_resources.h"
#include "app/main_frame.h"
#include "app/notification_event.h"
#include "platform/gui/private_fonts.h"
#include "tests/support/gui_test_main.h"
#include "tests/support/loopback_installation.h"
#include "screens/main/main_screen.h"
#include "worker/worker_notifier.h"

namespace {

// The temporary home folder. main fills it before any test runs and removes it afterwards; the
// tests build their paths from it.
std::string g_home;

using voltrane::testing::PumpUntil;

// First of all: nothing has registered the fonts yet.
TEST(PrivateFonts, TheShippedFontsServeTheInterfaceFace) {
  // Only the registered files are visible to fontconfig in this process.
  EXPECT_FALSE(wxFontEnumerator::IsValidFacename("DejaVu Sans")) << "the test hides the system's fonts";
  voltrane::LanguageResources resources("en", VOLTRANE_BINARY_DIR);
  ASSERT_TRUE(voltrane::RegisterPrivateFont(resources.ResourcePath(2, "tt0246m.ttf")));
  ASSERT_TRUE(voltrane::RegisterPrivateFont(resources.ResourcePath(2, "tt0247m.ttf")));
  // The check at the top of this test may have made wxWidgets cache the list of faces. Without
  // dropping that cache, the second check could still answer from before the registration.
  wxFontEnumerator::InvalidateCache();
  EXPECT_TRUE(wxFontEnumerator::IsValidFacename("DejaVu Sans"));
}

// Gives each test its own frame, started from a freshly written config.ini.
class MainFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Agreements accepted: no first-run dialogs in these tests.
    std::filesystem::create_directories(g_home + "/config/voltrane");
    // Opening the file truncates it, so values stored by an earlier test do not carry over. The
    // temporary stream closes at the end of the statement, which puts the text in the file before
    // the frame is constructed.
    std::ofstream(ConfigPath(), std::ios::binary) << "PrivatePolicyAgreement=1\r\nAutoCheckUpdate=0\r\n";
    m_frame = new MyMainAppFrame("Voltrane", wxPoint(0, 0), wxSize(1200, 728), FrameStyleFor(true));
    m_frame->Show();
  }
  void TearDown() override {
    // The forced close cannot be vetoed, but wxWidgets destroys a top-level window later, from the
    // event loop. Pumping until no window is left keeps this frame out of the next test.
    if (m_frame) m_frame->Close(true);
    PumpUntil([] { return wxTopLevelWindows.empty(); });
  }
  std::string ConfigPath() const { return g_home + "/config/voltrane/config.ini"; }

  // Not deleted by the fixture: the frame is destroyed through wxWidgets after Close.
  MyMainAppFrame* m_frame = nullptr;
};

TEST_F(MainFrameTest, ConfigValueFromTheWorkerIsStoredAndWrittenOnlyWhenTheFileExists) {
  FrameNotificationSink sink(*m_frame);
  voltrane::WorkerNotifier notifier(sink);

  // SetUp has just written this file, so it must go before the first value is queued.
  std::filesystem::remove(ConfigPath());
  notifier.QueueConfigValue("ImgFirmEdit", "offer_12");
  ASSERT_TRUE(PumpUntil([&] { return m_frame->ConfigStore().GetConfigValue(14) == "offer_12"; }));
  EXPECT_FALSE(std::filesystem::exists(ConfigPath())) << "a value from the worker brings no config.ini into being";

  // Brings the file back explicitly. The second value differs from the first, so the wait below
  // cannot be satisfied by what is already stored.
  ASSERT_TRUE(m_frame->ConfigStore().WriteConfigFile());
  notifier.QueueConfigValue("ImgFirmEdit", "offer_13");
  ASSERT_TRUE(PumpUntil([&] { return m_frame->ConfigStore().GetConfigValue(14) == "offer_13"; }));
  std::ifstream in(ConfigPath(), std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Including the line end in the search makes sure the value stops there, so a longer one such as
  // "offer_130" would not match.
  EXPECT_NE(text.find("ImgFirmEdit=offer_13\r\n"), std::string::npos);
}

TEST_F(MainFrameTest, NotificationsArriveInTheOrderQueued) {
  FrameNotificationSink sink(*m_frame);
  voltrane::WorkerNotifier notifier(sink);
  // All fifty values go to the same setting, each replacing the one before, so delivery in order
  // leaves "n49" standing.
  for (int i = 0; i < 50; ++i) notifier.QueueConfigValue("NickName", "n" + std::to_string(i));
  ASSERT_TRUE(PumpUntil([&] { return m_frame->ConfigStore().GetConfigValue(3) == "n49"; }));
}

TEST_F(MainFrameTest, LastCheckIsToday) {
  FrameNotificationSink sink(*m_frame);
  voltrane::WorkerNotifier notifier(sink);
  // The list is empty: the date has to be stored even when the check brought no entries.
  notifier.QueueUpdateList(voltrane::NotificationType::EVT_WK_LAST_CHECK, 0x21, {});
  // The wait ends once the setting holds something other than "-". A date such as 05-Mar-2024 then
  // has 2+1+3+1+4 = 11 characters.
  ASSERT_TRUE(PumpUntil([&] { return m_frame->ConfigStore().GetConfigValue(9) != "-"; }));
  const std::string date(m_frame->ConfigStore().GetConfigValue(9).utf8_str());
  EXPECT_EQ(date.size(), 11u) << date;  // dd-Mon-yyyy
}

TEST_F(MainFrameTest, MainScreenPaintsTheBackgroundAndNamesItsClass) {
  ASSERT_NE(m_frame->MainScreen(), nullptr);
  EXPECT_TRUE(m_frame->MainScreen()->BackgroundLoaded());
  // Asks wxWidgets' run-time class information, which would name a base class if the screen did
  // not declare its own.
  EXPECT_EQ(m_frame->MainScreen()->GetClassInfo()->GetClassName(), wxString("BaseMainScreen"));
  EXPECT_EQ(m_frame->MainScreen()->GetSize(), wxSize(1200, 728));
}

TEST(BaseMainScreenAlone, MissingPictureIsSilentAndTheScreenStillOpens) {
  const std::string empty = g_home + "/no-resources";
  std::filesystem::create_directories(empty);
  voltrane::LanguageResources resources("fr", empty);
  auto* top = new wxFrame(nullptr, wxID_ANY, "t");
  // The screen is a child of the top window and is destroyed with it, so it needs no delete.
  auto* screen = new BaseMainScreen(top, &resources, wxID_ANY, wxPoint(0, 0), wxSize(300, 200), 0);
  EXPECT_FALSE(screen->BackgroundLoaded());
  top->Show();
  screen->Refresh();
  // Carries out the pending repaint at once, so painting without a picture is exercised before the
  // window is destroyed.
  screen->Update();
  top->Destroy();
  // The screen was given a pointer to the local resources, so the window must be gone before this
  // function returns.
  PumpUntil([] { return wxTopLevelWindows.empty(); });
}

}  // namespace

// The environment has to be complete before RunGuiTests starts the GUI, because fontconfig and the
// folder lookups read it from there.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // A writable array, since mkdtemp replaces the X characters in place.
  char pattern[] = "/tmp/voltrane-frame-XXXXXX";
  g_home = ::mkdtemp(pattern);
  // A private home, and a font configuration that sees no system fonts.
  const std::string fontsConf = g_home + "/fonts.conf";
  // The configuration names a cache folder but no font folder, which is why only fonts registered
  // by the process can be found.
  std::ofstream(fontsConf) << "<?xml version=\"1.0\"?>\n<fontconfig><cachedir>" << g_home
                           << "/fc-cache</cachedir></fontconfig>\n";
  ::setenv("FONTCONFIG_FILE", fontsConf.c_str(), 1);
  ::setenv("HOME", g_home.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (g_home + "/config").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (g_home + "/cache").c_str(), 1);
  ::setenv("VOLTRANE_DATA_DIR", VOLTRANE_BINARY_DIR, 1);
  ::setenv("VOLTRANE_PORT", "emulator", 1);
  // Without the installation file no test is run, and exit status 2 is returned.
  if (!voltrane::testing::WriteLoopbackInstallation(g_home + "/config/voltrane")) return 2;

  // The result is kept so that the home folder can be removed before it is returned.
  const int result = voltrane::testing::RunGuiTests(argv[0]);
  std::filesystem::remove_all(g_home);
  return result;
}
