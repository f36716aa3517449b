#include "tests/support/gui_test_main.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/image.h>
#include <wx/utils.h>

#include "controls/idle_events.h"

namespace voltrane::testing {
namespace {

class GuiTestApp : public wxApp {
 public:
  bool OnInit() override {
    wxInitAllImageHandlers();
    // The windows are tested under the program's own idle rules.
    DeliverIdleEventsOnRequest();
    return true;
  }
  bool ProcessIdle() override { return ProcessIdleOfShownWindows(*this); }
};

}  // namespace

int RunGuiTests(char* program, const std::function<bool()>& prepare) {
  wxApp::SetInstance(new GuiTestApp);
  int wxArgc = 1;
  char* wxArgv[] = {program, nullptr};
  if (!wxEntryStart(wxArgc, wxArgv) || !wxTheApp->CallOnInit()) return 2;
  const int result = !prepare || prepare() ? RUN_ALL_TESTS() : 1;
  wxTheApp->OnExit();
  wxEntryCleanup();
  return result;
}

bool PumpUntil(const std::function<bool()>& done, int rounds) {
  for (int i = 0; i < rounds && !done(); ++i) {
    wxTheApp->ProcessPendingEvents();
    wxTheApp->Yield(true);  // test driver only: lets the X server's events arrive
    wxMilliSleep(1);
  }
  return done();
}

}  // namespace voltrane::testing
