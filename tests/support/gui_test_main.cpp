#include "tests/support/gui_test_main.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/modalhook.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include "controls/dialog_button.h"
#include "controls/idle_events.h"
#include "controls/skinned_button.h"
#include "platform/gui/native_dialog.h"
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

// The modal windows open, innermost last, as the toolkit reports them to
// its hooks. Made before any other hook, so that it is asked last: a window
// that another hook refuses is never seen opening.
class OpenModals : public wxModalDialogHook {
 public:
  OpenModals() { Register(); }
  ~OpenModals() override { Unregister(); }

  bool IsOpen(const wxDialog* dialog) {
    Prune();
    return std::any_of(m_open.begin(), m_open.end(), [dialog](const wxWeakRef<wxDialog>& d) { return d == dialog; });
  }
  wxDialog* Innermost() {
    Prune();
    return m_open.empty() ? nullptr : m_open.back().get();
  }

 private:
  int Enter(wxDialog* dialog) override {
    m_open.emplace_back(dialog);
    return wxID_NONE;
  }
  void Exit(wxDialog* dialog) override {
    const auto last = std::find(m_open.rbegin(), m_open.rend(), dialog);
    if (last != m_open.rend()) m_open.erase(std::next(last).base());
  }
  void Prune() {
    std::erase_if(m_open, [](const wxWeakRef<wxDialog>& d) { return !d; });
  }

  std::vector<wxWeakRef<wxDialog>> m_open;
};

OpenModals* g_openModals = nullptr;

OpenModals& TheOpenModals() {
  if (!g_openModals) g_openModals = new OpenModals;
  return *g_openModals;
}

}  // namespace

int RunGuiTests(char* program, const std::function<bool()>& prepare) {
  wxApp::SetInstance(new GuiTestApp);
  int wxArgc = 1;
  char* wxArgv[] = {program, nullptr};
  if (!wxEntryStart(wxArgc, wxArgv) || !wxTheApp->CallOnInit()) return 2;
  TheOpenModals();
  const int result = !prepare || prepare() ? RUN_ALL_TESTS() : 1;
  delete g_openModals;
  g_openModals = nullptr;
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
  TheOpenModals();
  Start(periodMs);
}

ModalDriver::~ModalDriver() { Stop(); }

bool ModalDriver::Up() const {
  // A toolkit message box runs GTK's loop, not the toolkit's: up while open.
  return TheOpenModals().IsOpen(m_dialog) && (!m_dialog->IsModal() || m_dialog->IsShownOnScreen());
}

void ModalDriver::Notify() {
  if (m_ending) {
    if (!EndInnermost()) Stop();
    return;
  }
  if (!TheOpenModals().IsOpen(m_dialog)) return;  // not up yet, or gone: the test tells
  if (Ready() && Act()) {
    m_ticks = 0;
    return;
  }
  if (++m_ticks <= m_tickLimit) return;
  m_ending = true;
  ADD_FAILURE() << "the modal window \"" << m_dialog->GetName() << "\" (\"" << m_dialog->GetTitle()
                << "\") was still up " << kLimitMs / 1000 << " s of ticks after its last action: its modal loop "
                << "is ended so that the test goes on";
  if (!EndInnermost()) Stop();
}

bool ModalDriver::EndInnermost() {
  OpenModals& modals = TheOpenModals();
  if (!modals.IsOpen(m_dialog)) return false;
  wxDialog* innermost = modals.Innermost();
  if (innermost == m_asked) return true;  // asked already: its loop returns first
  m_asked = innermost;
  if (innermost != m_dialog) {
    ADD_FAILURE() << "ended above it: \"" << innermost->GetName() << "\" (\"" << innermost->GetTitle() << "\")";
  }
  if (innermost->IsModal()) {
    innermost->EndModal(kNotEnded);  // its loop returns once this tick is over
  } else {
    AnswerNativeDialogWithClose(*innermost);  // GTK's own loop: it answers wxID_CANCEL
  }
  return true;
}

ModalSteps::ModalSteps(wxDialog* dialog, std::vector<std::function<void()>> steps)
    : ModalDriver(dialog, 50), m_steps(std::move(steps)) {}

bool ModalSteps::Act() {
  if (m_next >= m_steps.size()) return false;
  m_steps[m_next++]();
  return true;
}

int RunModal(wxDialog* dialog, std::vector<std::function<void()>> steps, const std::function<int()>& open) {
  ModalSteps driver(dialog, std::move(steps));
  return open ? open() : dialog->ShowModal();
}

ModalTyper::ModalTyper(wxUIActionSimulator& sim, wxDialog* dialog, std::vector<std::pair<int, int>> keys)
    : ModalDriver(dialog, 100), m_sim(sim), m_keys(std::move(keys)) {}

bool ModalTyper::Ready() const {
  wxWindow* focus = wxWindow::FindFocus();
  return m_dialog->IsShownOnScreen() && focus && wxGetTopLevelParent(focus) == m_dialog;
}

bool ModalTyper::Act() {
  if (m_next >= m_keys.size()) return false;
  m_sim.Char(m_keys[m_next].first, m_keys[m_next].second);
  ++m_next;
  return true;
}

}  // namespace voltrane::testing
