#include "tests/support/gui_test_main.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "controls/dialog_button.h"
#include "controls/idle_events.h"
#include "controls/skinned_button.h"
#include "platform/virtual_clock.h"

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

namespace {

void UseClickClockBelow(wxWindow* window, VirtualClock& clock) {
  if (auto* button = dynamic_cast<SkinnedButton*>(window)) button->SetClickClock(clock);
  if (auto* button = dynamic_cast<DialogButton*>(window)) button->SetClock(clock);
  for (wxWindow* child : window->GetChildren()) UseClickClockBelow(child, clock);
}

// The skinned button at a screen point, if one is shown there.
SkinnedButton* SkinnedButtonAt(const wxPoint& at) {
  for (wxWindow* w = wxFindWindowAtPoint(at); w; w = w->GetParent()) {
    if (auto* button = dynamic_cast<SkinnedButton*>(w)) return button;
    if (w->IsTopLevel()) break;
  }
  return nullptr;
}

}  // namespace

void UseClickClock(VirtualClock& clock) {
  for (wxWindow* top : wxTopLevelWindows) UseClickClockBelow(top, clock);
}

bool ClickAt(wxUIActionSimulator& sim, const wxPoint& at, VirtualClock& clock) {
  UseClickClock(clock);
  SkinnedButton* button = SkinnedButtonAt(at);
  const auto passFilter = [&] {
    while (button && button->IsClickFilterClosed()) clock.Advance(10);
  };
  passFilter();  // after a click the test made some other way
  sim.MouseMove(at);
  PumpUntil([] { return false; }, 10);
  sim.MouseClick();
  if (!button) {
    PumpUntil([] { return false; }, 40);
    return true;
  }
  const bool taken = PumpUntil([button] { return button->IsClickFilterClosed(); });
  passFilter();
  return taken;
}

ModalDriver::ModalDriver(wxDialog* dialog, int periodMs) : m_dialog(dialog), m_tickLimit(kLimitMs / periodMs) {
  Start(periodMs);
}

void ModalDriver::Notify() {
  if (++m_ticks > m_tickLimit) {
    Stop();
    if (m_dialog->IsModal()) m_dialog->EndModal(kNotEnded);
    return;
  }
  if (Ready()) Act();
}

ModalTyper::ModalTyper(wxUIActionSimulator& sim, wxDialog* dialog, std::vector<std::pair<int, int>> keys)
    : ModalDriver(dialog, 100), m_sim(sim), m_keys(std::move(keys)) {}

bool ModalTyper::Ready() const {
  wxWindow* focus = wxWindow::FindFocus();
  return m_dialog->IsShownOnScreen() && focus && wxGetTopLevelParent(focus) == m_dialog;
}

void ModalTyper::Act() {
  if (m_next >= m_keys.size()) return;
  m_sim.Char(m_keys[m_next].first, m_keys[m_next].second);
  ++m_next;
}

}  // namespace voltrane::testing
