// The secondary windows' tests run in one process on their own X server,
// with the build's real pictures and fonts and a private config folder.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/language_resources.h"
#include "platform/gui/private_fonts.h"
#include "platform/trace.h"
#include "tests/windows/options/windows_gui_fixture.h"

namespace windows_test {
namespace {
// Sets up the process for the window tests and implements their fixture. main creates a temporary
// folder, keeps its path in g_home, points the XDG variables at it and passes control to
// RunGuiTests. SetUp then gives each test an empty config folder, fresh resources and store, and a
// shown parent frame; TearDown destroys the parent and waits for the windows to go. Clicks take
// the path of a real pointer, with Settle after each step.
std::string g_home;
}  // namespace

const std::string& ConfigHome() { return g_home; }

void Settle() {
  // Events come back from the X server with a delay, so one pass could run before they arrive;
  // thirty passes wait at least 60 ms.
  for (int i = 0; i < 30; ++i) {
    wxTheApp->ProcessPendingEvents();
    wxTheApp->Yield(true);
    wxMilliSleep(2);
  }
}

std::map<std::string, std::string> ReadConfigIni(const std::string& path) {
  std::map<std::string, std::string> values;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    // getline cuts at the line feed only, so a file with "\r\n" endings leaves the '\r' on the
    // value.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The first '=' divides the line: "a=b=c" gives key "a" and value "b=c". Lines without one are
    // skipped, and a repeated key keeps its last value.
    const auto eq = line.find('=');
    if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return values;
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void SaveShot(wxWindow* window, const std::string& name) {
  const char* folder = std::getenv("VOLTRANE_SHOT_DIR");
  if (!folder) return;
  window->Raise();
  window->Refresh();
  window->Update();
  // This is real time, not m_clickClock: the X server needs it to show the repainted window.
  const wxLongLong until = wxGetLocalTimeMillis() + 300;
  PumpUntil([&] { return wxGetLocalTimeMillis() >= until; });
  // What the X server shows, as a user would see it.
  const wxRect rect = window->GetScreenRect();
  // GetRight and GetBottom are the last pixels inside, while the grab box ends one past them: x 0
  // and width 1000 give 999, so 1000 is passed.
  const std::string command =
      wxString::Format(
          "/usr/bin/python3 -c \"from PIL import ImageGrab; ImageGrab.grab(xdisplay='%s', bbox=(%d, %d, %d, %d))"
          ".save('%s/%s.png')\"",
          std::getenv("DISPLAY"), rect.x, rect.y, rect.GetRight() + 1, rect.GetBottom() + 1, folder, name)
          .ToStdString();
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

void WindowsTest::SetUp() {
  std::filesystem::remove_all(g_home + "/voltrane");
  m_configPath = voltrane::DefaultConfigFilePath();
  // A fatal failure in SetUp skips the test body, so no test runs with its config outside the
  // temporary folder.
  ASSERT_EQ(m_configPath, g_home + "/voltrane/config.ini");
  m_resources = std::make_unique<voltrane::LanguageResources>("en", VOLTRANE_BINARY_DIR);
  m_store = std::make_unique<voltrane::ConfigStore>();
  voltrane::SetProcessEnvironment(&m_environment);
  m_parent = new wxFrame(nullptr, wxID_ANY, "parent", wxPoint(0, 0), wxSize(1200, 728), wxBORDER_NONE);
  // The weak reference turns null when the frame is destroyed, where m_parent would be left
  // dangling.
  m_parentRef = m_parent;
  m_parent->SetBackgroundColour(wxColour(10, 10, 10));
  ShowAndWait(m_parent);
}

void WindowsTest::TearDown() {
  m_sim.MouseUp();
  Settle();
  // A test may have closed the parent (the account window's withdrawal).
  if (wxFrame* parent = m_parentRef.get()) parent->Destroy();
  // Destroy only schedules a top-level window for deletion. The windows must be gone before the
  // fixture's resources and store, which they were given as plain pointers.
  PumpUntil([] { return wxTopLevelWindows.empty(); });
  // m_environment ends with the fixture, so the process must let go of it first.
  voltrane::SetProcessEnvironment(nullptr);
}

void WindowsTest::ShowAndWait(wxWindow* window) {
  window->Show();
  PumpUntil([window] { return window->IsShownOnScreen(); });
  Settle();
}

void WindowsTest::ClickAt(wxWindow* window, int x, int y) {
  // Repeated for each click because windows opened since the last one bring new buttons.
  voltrane::testing::UseClickClock(m_clickClock);
  m_sim.MouseMove(window->ClientToScreen(wxPoint(x, y)));
  Settle();
  m_sim.MouseDown();
  Settle();
  m_sim.MouseUp();
  Settle();
}

wxWindow* WindowsTest::Named(wxWindow* top, const wxString& name) const {
  wxWindow* found = wxWindow::FindWindowByName(name, top);
  // ASSERT_NE needs a void function, so a missing window is reported here and null is still
  // returned; callers have to check.
  EXPECT_NE(found, nullptr) << name;
  return found;
}

void WindowsTest::ClickNamed(wxWindow* top, const wxString& name) {
  wxWindow* target = Named(top, name);
  if (!target) return;
  const wxSize size = target->GetSize();
  ClickAt(target, size.x / 2, size.y / 2);
}

}  // namespace windows_test

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // mkdtemp writes the final name over the X's, so this must be a writable array.
  char pattern[] = "/tmp/voltrane-windows-XXXXXX";
  windows_test::g_home = ::mkdtemp(pattern);
  ::setenv("XDG_CONFIG_HOME", windows_test::g_home.c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (windows_test::g_home + "/cache").c_str(), 1);
  ::setenv("GDK_SCALE", "1", 1);
  voltrane::SetTraceEnabled(false);

  const int result = voltrane::testing::RunGuiTests(argv[0], [] {
    // As the main frame does, before the first window.
    const voltrane::LanguageResources resources("en", VOLTRANE_BINARY_DIR);
    voltrane::RegisterPrivateFont(resources.ResourcePath(voltrane::E_Resource_Fonts, "tt0246m.ttf"));
    wxSetAssertHandler([](const wxString& file, int line, const wxString& func, const wxString& cond,
                          const wxString& msg) {
      // Makes a toolkit assertion fail the running test instead of opening a dialog that nobody
      // would answer.
      ADD_FAILURE() << "toolkit assertion " << cond << " " << msg << " in " << func << " at " << file << ":" << line;
    });
    return true;
  });
  std::filesystem::remove_all(windows_test::g_home);
  return result;
}
