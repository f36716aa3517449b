#include "tests/support/gui_test_main.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/image.h>

namespace voltrane::testing {
namespace {

class GuiTestApp : public wxApp {
 public:
  bool OnInit() override {
    wxInitAllImageHandlers();
    return true;
  }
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

}  // namespace voltrane::testing
