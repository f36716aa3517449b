// The update offer window on the X server: which picture it offers where,
// for the option ImgFirmEdit; its buttons clicked as a user would; the
// store page handed to the launcher; closing only hides it.
#include "windows/update/update_frame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/image.h>
#include <wx/uiaction.h>

#include "controls/btmp_button.h"
#include "controls/image_panel.h"
#include "core/config_store.h"
#include "core/installation_settings.h"
#include "core/language_resources.h"
#include "online/update_locations.h"
#include "platform/virtual_clock.h"
#include "platform/web_pages.h"
#include "tests/support/gui_test_main.h"

namespace {

using voltrane::testing::PumpUntil;

std::string g_root;

void WritePicture(const std::string& path, int width, int height, unsigned char red) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  wxImage image(width, height);
  image.SetRGB(wxRect(0, 0, width, height), red, 40, 40);
  ASSERT_TRUE(image.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG));
}

std::string Images() { return g_root + "/resources/images/en/"; }

// A resources tree of flat pictures, one red level per picture.
void WriteSkin() {
  WritePicture(Images() + "f_update/bg_clean.png", 1000, 558, 10);
  WritePicture(Images() + "f_update/zirel_v2_dlc.png", 959, 430, 20);
  WritePicture(Images() + "f_update/shipped_edition.png", 959, 430, 30);
  WritePicture(Images() + "p_status/s1_bg.png", 959, 430, 90);
  for (const char* button : {"btn_close", "btn_ok", "btn_upgrade"}) {
    WritePicture(Images() + "f_update/" + button + "_n.png", 152, 30, 200);
  }
  ASSERT_TRUE(voltrane::EnsureCacheSubfolder(voltrane::PictureFolder()));
  WritePicture(voltrane::PicturePath("downloaded_edition"), 959, 430, 40);
}

class RecordingLauncher : public voltrane::ProgramLauncher {
 public:
  bool Start(const std::vector<std::string>& argv, std::string*) override {
    started.push_back(argv);
    return true;
  }
  std::vector<std::vector<std::string>> started;
};

void Settle() {
  for (int i = 0; i < 40; ++i) {
    wxTheApp->ProcessPendingEvents();
    wxTheApp->Yield(true);
    wxMilliSleep(2);
  }
}

class UpdateFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_resources = std::make_unique<voltrane::LanguageResources>("en", g_root);
    m_config = std::make_unique<voltrane::ConfigStore>(g_root + "/config.ini");
    m_parent = new wxFrame(nullptr, wxID_ANY, "parent", wxPoint(0, 0), wxSize(1200, 728), wxBORDER_NONE);
    m_parent->Show();
  }
  void TearDown() override {
    m_sim.MouseMove(1270, 1010);
    m_parent->Destroy();  // its child window goes with it
    PumpUntil([] { return wxTopLevelWindows.empty(); });
  }

  UpdateFrame* Make(const wxString& imgFirmEdit) {
    m_config->SetConfigValue("ImgFirmEdit", imgFirmEdit);
    auto* frame = new UpdateFrame(m_parent, wxWindow::NewControlId(), m_resources.get(), m_config.get(),
                                  wxPoint(0, 0), wxSize(1000, 558), 0);
    frame->SetWebLauncher(m_launcher);
    return frame;
  }

  // The red level of the picture the panel shows; -1 for none.
  static int ShownRed(const UpdateFrame& frame) {
    const wxBitmap* bitmap = frame.PicturePanel()->GetImage();
    if (!bitmap || !bitmap->IsOk()) return -1;
    return bitmap->ConvertToImage().GetRed(5, 5);
  }

  // A click through the X server on the named button, taken by it; the
  // next click counts at once (the click filters run on m_clickClock).
  void Click(UpdateFrame& frame, const char* button) {
    wxWindow* window = wxWindow::FindWindowByName(button, &frame);
    ASSERT_NE(window, nullptr) << button;
    const wxPoint at = window->ClientToScreen(wxPoint(window->GetSize().x / 2, window->GetSize().y / 2));
    EXPECT_TRUE(voltrane::testing::ClickAt(m_sim, at, m_clickClock)) << button << " took no click";
    Settle();
  }

  void ShowCentred(UpdateFrame& frame) {
    frame.Centre(wxBOTH);
    frame.Show(true);
    PumpUntil([&] { return frame.IsShownOnScreen(); });
    Settle();
  }

  wxUIActionSimulator m_sim;
  voltrane::VirtualClock m_clickClock;
  RecordingLauncher m_launcher;
  std::unique_ptr<voltrane::LanguageResources> m_resources;
  std::unique_ptr<voltrane::ConfigStore> m_config;
  wxFrame* m_parent = nullptr;
};

TEST_F(UpdateFrameTest, PictureAndPlaceFollowImgFirmEdit) {
  struct Case {
    const char* imgFirmEdit;
    int red;
    wxPoint at;
  };
  const Case cases[] = {
      {"zirel_v2_dlc", 20, {30, 30}},        // the default offer
      {"table", 20, {20, 77}},               // the default option, no such picture
      {"shipped_edition", 30, {20, 77}},     // among the window's pictures
      {"downloaded_edition", 40, {20, 77}},  // in the private picture cache
      // Not a plain file name: never a path, whatever it would reach.
      {"../p_status/s1_bg", 20, {20, 77}},
      {"/etc/passwd", 20, {20, 77}},
      {"", 20, {20, 77}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.imgFirmEdit);
    UpdateFrame* frame = Make(c.imgFirmEdit);
    EXPECT_FALSE(frame->IsShown());
    EXPECT_EQ(ShownRed(*frame), c.red);
    EXPECT_EQ(frame->PicturePanel()->GetPosition(), c.at);
    EXPECT_EQ(frame->PicturePanel()->GetSize(), wxSize(959, 430));
    frame->Destroy();
    Settle();
  }
}

TEST_F(UpdateFrameTest, ButtonsHideOrOpenTheStoreAndClosingOnlyHides) {
  UpdateFrame* frame = Make("zirel_v2_dlc");
  EXPECT_EQ(frame->GetSize(), wxSize(1000, 558));
  ShowCentred(*frame);

  Click(*frame, "ID_BTN_UPGRADE");
  ASSERT_EQ(m_launcher.started.size(), 1u);
  EXPECT_EQ(m_launcher.started[0],
            (std::vector<std::string>{"xdg-open", voltrane::InstallationSettings::Get().Value("WebStore")}));
  EXPECT_EQ(m_launcher.started[0][1].rfind("https://", 0), 0u);
  EXPECT_TRUE(frame->IsShown());

  Click(*frame, "ID_BTN_OK");
  EXPECT_FALSE(frame->IsShown());
  ShowCentred(*frame);
  Click(*frame, "ID_BTN_EXIT");
  EXPECT_FALSE(frame->IsShown());

  // The window manager's close: hidden, and the same window shows again.
  ShowCentred(*frame);
  EXPECT_FALSE(frame->Close());  // refused: the window lives on
  Settle();
  EXPECT_FALSE(frame->IsShown());
  ShowCentred(*frame);
  EXPECT_TRUE(frame->IsShown());
  EXPECT_EQ(frame->PicturePanel()->GetPosition(), wxPoint(30, 30));
}

TEST_F(UpdateFrameTest, HiddenUpgradeButtonOpensNothing) {
  UpdateFrame* frame = Make("zirel_v2_dlc");
  frame->ShowUpgradeButton(false);
  ShowCentred(*frame);
  wxWindow* upgrade = wxWindow::FindWindowByName("ID_BTN_UPGRADE", frame);
  ASSERT_NE(upgrade, nullptr);
  EXPECT_FALSE(upgrade->IsShown());
  m_sim.MouseMove(frame->ClientToScreen(wxPoint(656 + 76, 518 + 15)));
  Settle();
  m_sim.MouseClick();
  Settle();
  EXPECT_TRUE(m_launcher.started.empty());
  frame->ShowUpgradeButton(true);
  EXPECT_TRUE(upgrade->IsShown());
}

// Not a check: shows the window with the shipped pictures for a few
// seconds, for looking at it on the test's display.
TEST_F(UpdateFrameTest, DISABLED_ShowWithShippedPictures) {
  voltrane::LanguageResources shipped("en", VOLTRANE_BINARY_DIR);
  m_config->SetConfigValue("ImgFirmEdit", "zirel_v2_dlc");
  auto* frame = new UpdateFrame(m_parent, wxID_ANY, &shipped, m_config.get(), wxPoint(0, 0), wxSize(1000, 558), 0);
  ShowCentred(*frame);
  const wxLongLong end = wxGetLocalTimeMillis() + 6000;
  PumpUntil([&] { return wxGetLocalTimeMillis() >= end; }, 100000);
  frame->Destroy();
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  char pattern[] = "/tmp/voltrane-update-frame-XXXXXX";
  g_root = ::mkdtemp(pattern);
  ::setenv("HOME", g_root.c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (g_root + "/cache").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (g_root + "/config").c_str(), 1);
  ::setenv("GDK_SCALE", "1", 1);
  const int result = voltrane::testing::RunGuiTests(argv[0], [] {
    WriteSkin();
    wxSetAssertHandler([](const wxString& file, int line, const wxString& func, const wxString& cond,
                          const wxString& msg) {
      ADD_FAILURE() << "toolkit assertion " << cond << " " << msg << " in " << func << " at " << file << ":"
                    << line;
    });
    return !::testing::Test::HasFailure();
  });
  std::filesystem::remove_all(g_root);
  return result;
}
