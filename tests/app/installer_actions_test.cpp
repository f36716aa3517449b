// The frame's installer handlers with a real installer program in the
// private installer folder: it starts only with the listed digest and for
// this system, the program closes only after it started, and a refused
// start leaves the program open with an error and the download offered.
#include "app/installer_actions.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <wx/frame.h>

#include "core/app_constants.h"
#include "online/file_digest.h"
#include "online/update_locations.h"
#include "platform/trace.h"
#include "screens/main/main_screen_events.h"
#include "screens/main/request_source.h"
#include "tests/support/gui_test_main.h"

namespace {

namespace fs = std::filesystem;

// Offers InstallerActions a small shell script as the installer and watches for the marker file it
// creates, which proves that it really ran. Prepare() writes the script and records its digest in
// the offered entry; a test may then spoil either one before calling OnRunInstaller or raising the
// screen's events. The hooks count closes, cancels and refusals in the fixture. main points HOME
// and XDG_CACHE_HOME into a temporary folder first.
std::string g_home;

// Stands in for the main screen. VltUpdateEntry returns a copy of the public entry, so what a test
// changes there shows at the next call; the other answers are empty or -1.
class OfferedEntry : public RequestSource {
 public:
  int GetSettingValue(int) const override { return -1; }
  wxString DeviceFirmwarePath() const override { return ""; }
  wxString AdapterFirmwarePath() const override { return ""; }
  voltrane::UpdateEntry DeviceUpdateEntry() const override { return {}; }
  voltrane::UpdateEntry AdapterUpdateEntry() const override { return {}; }
  voltrane::UpdateEntry VltUpdateEntry() const override { return entry; }
  int GetSelectedCounter() const override { return -1; }
  voltrane::ReportRequest ReportForm(bool) const override { return {}; }
  void SetStatusText(const wxString&) override {}

  voltrane::UpdateEntry entry;
};

// The installer is a separate process and may finish after OnRunInstaller has returned. This polls
// for at most 400 x 5 ms, about two seconds, and looks once more after the last sleep.
bool WaitForFile(const std::string& path) {
  for (int i = 0; i < 400 && !fs::exists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return fs::exists(path);
}

class InstallerActionsTest : public ::testing::Test {
 protected:
  void SetUp() override { Prepare(); }

  // A fresh installer, offered as the update list lists it.
  void Prepare() {
    // SetUp calls this once and the refusal test again for each case, so these counts restart with
    // every case.
    m_closes = m_unavailable = 0;
    m_errors.clear();
    ASSERT_TRUE(voltrane::EnsureCacheSubfolder(voltrane::InstallerFolder()));
    m_marker = g_home + "/installer-ran";
    // A marker left by an earlier test would make WaitForFile succeed at once.
    fs::remove(m_marker);
    // A self-contained installer: it leaves a mark and ends.
    m_source.entry.m_kind = "VLT";
    m_source.entry.m_target = voltrane::UpdatePlatformTag;
    m_source.entry.m_channel = "STABLE";
    m_source.entry.m_version = 250;
    m_source.entry.m_fileName = "voltrane-2.5.0-installer.run";
    const std::string path = voltrane::InstallerPath(m_source.entry.m_fileName);
    std::ofstream(path) << "#!/bin/sh\ntouch '" << m_marker << "'\n";
    // Taken after the temporary stream above has closed, so the digest covers the complete script.
    ASSERT_TRUE(voltrane::FileMd5Hex(path, m_source.entry.m_md5));
    ::chmod(path.c_str(), 0600);  // as downloaded: not executable yet
  }

  InstallerActions::Hooks Hooks() {
    InstallerActions::Hooks hooks;
    // Hands out a pointer to the fixture's own source, so changes made to its entry after the
    // hooks were built still count.
    hooks.source = [this]() -> RequestSource* { return &m_source; };
    hooks.cancelDownload = [this] { ++m_cancels; };
    hooks.closeProgram = [this] { ++m_closes; };
    hooks.showError = [this](const wxString& text) { m_errors.push_back(text); };
    hooks.installerUnavailable = [this] { ++m_unavailable; };
    return hooks;
  }

  OfferedEntry m_source;
  std::string m_marker;
  int m_cancels = 0;
  int m_closes = 0;
  int m_unavailable = 0;
  std::vector<wxString> m_errors;
};

TEST_F(InstallerActionsTest, StartsTheListedInstallerThenCloses) {
  InstallerActions actions(Hooks());
  EXPECT_TRUE(actions.OnRunInstaller());
  EXPECT_TRUE(WaitForFile(m_marker));
  EXPECT_EQ(m_closes, 1);
  EXPECT_TRUE(m_errors.empty());
  EXPECT_EQ(m_unavailable, 0);
}

TEST_F(InstallerActionsTest, RefusedStartKeepsTheProgramOpen) {
  struct Case {
    const char* name;
    // Applied after Prepare() has taken the digest. Appending a comment line, for example, leaves
    // a script that would do the same work but no longer matches its digest.
    std::function<void(voltrane::UpdateEntry&)> spoil;
  };
  const Case cases[] = {
      {"changed since its check",
       [](voltrane::UpdateEntry& e) { std::ofstream(voltrane::InstallerPath(e.m_fileName), std::ios::app) << "#\n"; }},
      {"deleted since its check", [](voltrane::UpdateEntry& e) { fs::remove(voltrane::InstallerPath(e.m_fileName)); }},
      {"another system's installer", [](voltrane::UpdateEntry& e) { e.m_target = "MSW"; }},
      {"a name that is a path", [](voltrane::UpdateEntry& e) { e.m_fileName = "../installer-ran"; }},
      {"nothing offered", [](voltrane::UpdateEntry& e) { e = voltrane::UpdateEntry{}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Prepare();
    c.spoil(m_source.entry);
    InstallerActions actions(Hooks());
    EXPECT_FALSE(actions.OnRunInstaller());
    EXPECT_EQ(m_closes, 0);
    EXPECT_EQ(m_unavailable, 1);
    ASSERT_EQ(m_errors.size(), 1u);
    EXPECT_TRUE(m_errors[0].StartsWith("The installer could not be started")) << m_errors[0];
    // Gives an installer that was started by mistake time to leave its marker; checked at once,
    // the next line could pass too early.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(fs::exists(m_marker));
  }
}

TEST_F(InstallerActionsTest, EventsOfTheScreenReachTheHandlers) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "frame");
  const wxWindowID screenId = wxWindow::NewControlId();
  auto* screen = new wxWindow(frame, screenId);
  auto* other = new wxWindow(frame, wxWindow::NewControlId());
  // The handlers sit on the frame but are tied to the screen's id, so the same event from the
  // sibling window must leave the counts alone.
  InstallerActions::Connect(*frame, screenId, Hooks());

  RaiseMainScreenEvent(*screen, EVT_MS_VLT_DOWNLOAD_ABORT);
  EXPECT_EQ(m_cancels, 1);
  RaiseMainScreenEvent(*other, EVT_MS_VLT_DOWNLOAD_ABORT);  // not the main screen
  EXPECT_EQ(m_cancels, 1);
  RaiseMainScreenEvent(*screen, EVT_MS_VLT_INSTALL);
  EXPECT_TRUE(WaitForFile(m_marker));
  EXPECT_EQ(m_closes, 1);
  // The deletion is deferred, so the loop runs until the frame, whose handlers use this fixture,
  // is gone.
  frame->Destroy();
  voltrane::testing::PumpUntil([] { return wxTopLevelWindows.empty(); });
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  char pattern[] = "/tmp/voltrane-installer-XXXXXX";
  g_home = ::mkdtemp(pattern);
  ::setenv("HOME", g_home.c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (g_home + "/cache").c_str(), 1);
  voltrane::SetTraceEnabled(false);
  const int result = voltrane::testing::RunGuiTests(argv[0]);
  fs::remove_all(g_home);
  return result;
}
