// Shared set-up of the secondary windows' tests: the real resources of the
// build, a temporary XDG_CONFIG_HOME whose config.ini the tests read back,
// a shown parent frame, pointer actions through the X server and a
// launcher that records the web pages opened (a dialog's modal loop runs
// through gui_test_main's RunModal). The buttons' click filters measure on
// the fixture's virtual clock, so two clicks are "quick" or "apart" because
// the test says so, never because of how loaded the machine is.
#pragma once

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/config_store.h"
#include "core/language_resources.h"
#include "platform/environment.h"
#include "platform/virtual_clock.h"
#include "platform/web_pages.h"
#include "tests/support/gui_test_main.h"

namespace windows_test {

using voltrane::testing::PumpUntil;

// The temporary folder that serves as XDG_CONFIG_HOME (set up by main).
const std::string& ConfigHome();
// Lets the events of the last actions arrive.
void Settle();

// config.ini as key -> value; empty when the file does not exist.
std::map<std::string, std::string> ReadConfigIni(const std::string& path);
// The raw bytes of a file ("" when missing).
std::string FileBytes(const std::string& path);

// Saves a picture of `window` as it is on the X server into
// $VOLTRANE_SHOT_DIR/<name>.png when that variable is set.
void SaveShot(wxWindow* window, const std::string& name);

class RecordingLauncher : public voltrane::ProgramLauncher {
 public:
  bool Start(const std::vector<std::string>& argv, std::string*) override {
    m_started.push_back(argv);
    return true;
  }
  std::vector<std::vector<std::string>> m_started;
};

class WindowsTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Moves to (x, y) of `window`'s client area and clicks the left button.
  // Every skinned button of the open windows measures its click filter on
  // m_clickClock from then on.
  void ClickAt(wxWindow* window, int x, int y);
  // Lets more than the buttons' 250 ms click filter pass on m_clickClock.
  void WaitPastClickFilter() { m_clickClock.Advance(300); }
  // Clicks the middle of the child window named `name` of `top`.
  void ClickNamed(wxWindow* top, const wxString& name);
  wxWindow* Named(wxWindow* top, const wxString& name) const;
  void ShowAndWait(wxWindow* window);

  std::unique_ptr<voltrane::LanguageResources> m_resources;
  std::unique_ptr<voltrane::ConfigStore> m_store;
  std::string m_configPath;
  voltrane::FakeEnvironment m_environment;
  RecordingLauncher m_launcher;
  wxUIActionSimulator m_sim;
  voltrane::VirtualClock m_clickClock;
  wxFrame* m_parent = nullptr;
  wxWeakRef<wxFrame> m_parentRef;
};

}  // namespace windows_test
