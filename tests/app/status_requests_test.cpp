// The status page's update events through the frame's real request
// posting: what the worker receives is what the page offers at that moment
// (the picker's entry, the chosen firmware file), and the installer events
// reach the frame's own handlers instead of the worker.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <optional>
#include <vector>

#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include "app/installer_actions.h"
#include "app/request_posting.h"
#include "controls/btmp_button.h"
#include "core/config_store.h"
#include "core/language_resources.h"
#include "platform/trace.h"
#include "screens/main/main_screen_events.h"
#include "screens/main/request_source.h"
#include "screens/status/status_page.h"
#include "tests/support/fake_screen_context.h"
#include "tests/support/gui_test_main.h"
#include "worker/update_requests.h"

namespace {

using namespace voltrane;

// Set in main before the tests run, because the fixture puts its config file there.
std::string g_home;

// Raises through the screen window, as the main screen does.
class RaisingContext : public voltrane::testing::FakeScreenContext {
 public:
  using FakeScreenContext::FakeScreenContext;
  // Keeps the fake's own handling and then sends a real event from the screen window, so that what
  // the page raises climbs to the frame's handlers.
  void Raise(wxEventType type, const wxString& text, int number) override {
    FakeScreenContext::Raise(type, text, number);
    RaiseMainScreenEvent(ScreenWindow(), type, text, number);
  }
};

// The main screen's reads, answered by the status page.
class PageSource : public RequestSource {
 public:
  // Takes a reference to the pointer, not its value: the source is built while the pointer is
  // still null, and sees the page once SetUp has stored it.
  explicit PageSource(const StatusPage*& page) : m_page(page) {}
  // This and the other fixed answers below are for reads that the status page's events do not
  // need.
  int GetSettingValue(int) const override { return -1; }
  wxString DeviceFirmwarePath() const override { return m_page->DeviceFirmwarePath(); }
  wxString AdapterFirmwarePath() const override { return m_page->AdapterFirmwarePath(); }
  UpdateEntry DeviceUpdateEntry() const override { return m_page->DeviceUpdateEntry(); }
  UpdateEntry AdapterUpdateEntry() const override { return m_page->AdapterUpdateEntry(); }
  UpdateEntry VltUpdateEntry() const override { return m_page->VltUpdateEntry(); }
  int GetSelectedCounter() const override { return -1; }
  ReportRequest ReportForm(bool) const override { return {}; }
  void SetStatusText(const wxString&) override {}

 private:
  const StatusPage*& m_page;
};

// The version goes into the file name times ten, so 1.7 and 1.8 of one kind end in _17 and _18,
// and the checksum text follows the name. Two versions thus differ in three fields, and a mixed-up
// entry cannot pass for the right one.
UpdateEntry Entry(const std::string& kind, double version, const std::string& channel = "STABLE") {
  UpdateEntry e;
  e.m_kind = kind;
  e.m_version = version;
  e.m_channel = channel;
  e.m_target = kind == "VLT" ? "LNX" : "IGNORE";
  e.m_fileName = kind + "_" + std::to_string(static_cast<int>(version * 10));
  e.m_md5 = "md5-of-" + e.m_fileName;
  return e;
}

class StatusRequestsTest : public ::testing::Test {
 protected:
  // Builds from the inside out: the context refers to the panel, resources and config, and the
  // page to the context, so those must exist first. The handlers are connected last, on the same
  // frame and screen id.
  void SetUp() override {
    m_resources = std::make_unique<LanguageResources>("en", VOLTRANE_BINARY_DIR);
    m_config = std::make_unique<ConfigStore>(g_home + "/config.ini");
    m_frame = new wxFrame(nullptr, wxID_ANY, "frame", wxPoint(0, 0), wxSize(1200, 554), wxBORDER_NONE);
    const wxWindowID screenId = wxWindow::NewControlId();
    m_screen = new wxPanel(m_frame, screenId, wxPoint(0, 0), wxSize(1200, 554));
    m_context = std::make_unique<RaisingContext>(*m_screen, *m_resources, *m_config);
    m_page = std::make_unique<StatusPage>(m_screen, *m_context);
    // From here on the source can answer. Reading through it earlier would follow a null pointer.
    m_pageView = m_page.get();
    RequestPosting::Connect(
        *m_frame, screenId, [this](WorkerMessage message) { m_posted.push_back(std::move(message)); },
        [this]() -> RequestSource* { return &m_source; });
    InstallerActions::Hooks hooks;
    hooks.source = [this]() -> RequestSource* { return &m_source; };
    hooks.cancelDownload = [this] { ++m_cancels; };
    hooks.showError = [this](const wxString& text) { m_errors.push_back(text); };
    hooks.installerUnavailable = [this] { m_page->InstallerUnavailable(); };
    InstallerActions::Connect(*m_frame, screenId, hooks);
  }
  void TearDown() override {
    // The page goes first, while its parent window and its context are still there.
    m_page.reset();
    m_frame->Destroy();
    // Destroy only marks a frame for deletion. The loop runs until the frame is really gone,
    // because its handlers hold pointers into this fixture.
    voltrane::testing::PumpUntil([] { return wxTopLevelWindows.empty(); });
  }

  std::unique_ptr<LanguageResources> m_resources;
  std::unique_ptr<ConfigStore> m_config;
  wxFrame* m_frame = nullptr;
  wxPanel* m_screen = nullptr;
  std::unique_ptr<RaisingContext> m_context;
  std::unique_ptr<StatusPage> m_page;
  const StatusPage* m_pageView = nullptr;
  // Declared after m_pageView, to which it stays bound for the life of the fixture.
  PageSource m_source{m_pageView};
  std::vector<WorkerMessage> m_posted;
  std::vector<wxString> m_errors;
  int m_cancels = 0;
};

TEST_F(StatusRequestsTest, PickedEntriesReachTheWorker) {
  // Posts nothing: the count after the next call is still 1.
  m_page->UpdateDeviceVersionPicker(0x040, {});
  // The page raises its event by itself when the list arrives. The last entry, 1.8, is the one
  // offered.
  m_page->UpdateDeviceVersionPicker(0x001, {Entry("ZIREL_V3_NORMAL", 1.7), Entry("ZIREL_V3_NORMAL", 1.8)});
  ASSERT_EQ(m_posted.size(), 1u);
  EXPECT_EQ(m_posted[0].kind, E_WorkerMessage_SetDeviceUpdateEntry);
  ASSERT_NE(m_posted[0].DataAs<UpdateEntry>(), nullptr);
  EXPECT_EQ(*m_posted[0].DataAs<UpdateEntry>(), Entry("ZIREL_V3_NORMAL", 1.8));

  // Moves from 1.8 back to 1.7, and the worker is told without any further click.
  m_page->UpdateDeviceVersionPicker(0x002, {});  // the left arrow
  ASSERT_EQ(m_posted.size(), 2u);
  EXPECT_EQ(*m_posted[1].DataAs<UpdateEntry>(), Entry("ZIREL_V3_NORMAL", 1.7));

  // With a single entry there is nothing to choose, yet it is still reported.
  m_page->UpdateAdapterVersionPicker(0x081, {Entry("PADRIX", 1.8)});
  ASSERT_EQ(m_posted.size(), 3u);
  EXPECT_EQ(m_posted[2].kind, E_WorkerMessage_SetPadrixUpdateEntry);
  EXPECT_EQ(*m_posted[2].DataAs<UpdateEntry>(), Entry("PADRIX", 1.8));

  // The adapter goes away: the worker is told of the empty entry.
  m_page->UpdateAdapterVersionPicker(0x008, {});
  ASSERT_EQ(m_posted.size(), 4u);
  // A message with a default entry, not a missing message or a null block, so the worker does not
  // keep the 1.8 from before.
  EXPECT_EQ(*m_posted[3].DataAs<UpdateEntry>(), UpdateEntry{});
}

TEST_F(StatusRequestsTest, ProgramDownloadCarriesTheOfferedInstaller) {
  // Unlike the device and adapter pickers, this one sends nothing when its entry changes: after
  // two picker calls and one download event there is one message.
  m_page->UpdateVltVersionPicker(0x021, {Entry("VLT", 250), Entry("VLT", 251, "BETA")});
  m_page->UpdateVltVersionPicker(0x004, {});  // the right arrow: the beta
  RaiseMainScreenEvent(*m_screen, EVT_MS_VLT_DOWNLOAD);
  ASSERT_EQ(m_posted.size(), 1u);
  EXPECT_EQ(m_posted[0].kind, E_WorkerMessage_Vlt_DownloadStart);
  const auto* request = m_posted[0].DataAs<InstallerRequest>();
  ASSERT_NE(request, nullptr);
  // VLT_2510, not VLT_2500: the entry is read when the download is asked for, after the arrow has
  // moved.
  EXPECT_EQ(request->m_fileName, Entry("VLT", 251, "BETA").m_fileName);
  EXPECT_EQ(request->m_md5, Entry("VLT", 251, "BETA").m_md5);

  // Aborting and installing are the frame's own: nothing for the worker.
  RaiseMainScreenEvent(*m_screen, EVT_MS_VLT_DOWNLOAD_ABORT);
  // The abort reached the hook once; the message count checked further down shows that it went
  // nowhere else.
  EXPECT_EQ(m_cancels, 1);
  m_page->UpdateVltVersionPicker(0x080, {});
  RaiseMainScreenEvent(*m_screen, EVT_MS_VLT_INSTALL);  // no such installer on disk
  EXPECT_EQ(m_posted.size(), 1u);
  // The failed install is reported once, through the hook, and adds no message.
  ASSERT_EQ(m_errors.size(), 1u);
  // The download is offered again: the next click downloads.
  RaiseMainScreenEvent(*m_screen, EVT_MS_VLT_DOWNLOAD);
  EXPECT_EQ(m_posted.size(), 2u);
}

TEST_F(StatusRequestsTest, ManualUpdatePostsTheChosenFile) {
  // Takes the place of the modal dialog, which would wait for a user, and returns a path as if one
  // had been picked.
  m_page->SetFileDialogRunner([](wxFileDialog&) { return std::optional<wxString>("/media/stick/ZIREL_V3.BIN"); });
  auto* button = m_context->targets.Find<BtmpButton>(UiTarget::BtnDeviceManualUpdate);
  ASSERT_NE(button, nullptr);
  button->SetActive(true);  // as the worker does when a unit is connected
  wxCommandEvent click(wxEVT_BUTTON, button->GetId());
  // A real click names its button as the sender; an event built by hand does not unless told to.
  click.SetEventObject(button);
  // Handled before the call returns, so the message can be checked without running an event loop.
  button->GetEventHandler()->ProcessEvent(click);
  ASSERT_EQ(m_posted.size(), 1u);
  EXPECT_EQ(m_posted[0].kind, E_WorkerMessage_Device_Update_ManualStart);
  ASSERT_NE(m_posted[0].DataAs<ManualFirmwareFile>(), nullptr);
  // The path arrives just as the dialog gave it, capitals included. The file need not exist for
  // the request to be posted.
  EXPECT_EQ(m_posted[0].DataAs<ManualFirmwareFile>()->path, "/media/stick/ZIREL_V3.BIN");
}

}  // namespace

// Prepares a private home folder before any GUI code runs, so the tests do not touch the user's
// own files.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // An array and not a string literal, because mkdtemp writes the final name over the six X
  // characters.
  char pattern[] = "/tmp/voltrane-status-requests-XXXXXX";
  g_home = ::mkdtemp(pattern);
  ::setenv("HOME", g_home.c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (g_home + "/cache").c_str(), 1);
  voltrane::SetTraceEnabled(false);
  // The result is kept so that the folder can be removed after the tests and the exit status still
  // tells how they went.
  const int result = voltrane::testing::RunGuiTests(argv[0]);
  std::filesystem::remove_all(g_home);
  return result;
}
