// The in-process toolkit start that the window test programs share in
// their main(): an application that loads the image handlers, started on
// the test's X server, the tests run inside it, the toolkit shut down; the
// event pump the tests wait with; clicks whose buttons' click filters run
// on a virtual clock; and keys typed into a modal dialog.
// Main thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include <wx/timer.h>

class wxDialog;
class wxPoint;
class wxUIActionSimulator;

namespace voltrane {
class VirtualClock;
}

namespace voltrane::testing {

// Call after ::testing::InitGoogleTest. `prepare` (may be empty) runs once
// the toolkit is up, before the tests; when it returns false the tests do
// not run and the result is 1. Returns the tests' result, or 2 when the
// toolkit does not start.
int RunGuiTests(char* program, const std::function<bool()>& prepare = {});

// Runs the event loop until `done`, for at most `rounds` rounds of about a
// millisecond (2000: about two seconds); returns done().
bool PumpUntil(const std::function<bool()>& done, int rounds = 2000);

// Every skinned button and dialog button of the open top-level windows
// measures its 250 ms click filter on `clock` from now on (call again for
// windows made later).
void UseClickClock(VirtualClock& clock);

// A left click with `sim` at the screen point `at`, the pointer moved there
// first, the buttons' filters on `clock` (UseClickClock). Where a skinned
// button lies, waits until it has taken the click (its filter has closed)
// and then moves `clock` past the filter, so that the next click counts
// however soon it comes; elsewhere only lets the click's events arrive.
// False when a button lies there and did not take the click.
bool ClickAt(wxUIActionSimulator& sim, const wxPoint& at, VirtualClock& clock);

// Acts on a modal dialog from a timer, one action a tick once the dialog
// is ready for it; made before ShowModal, which it then runs inside. A
// dialog still up some ticks after its last action (or never ready) has
// its modal loop ended with kNotEnded, so that a check that fails fails in
// seconds rather than leaving ShowModal running.
class ModalDriver : public wxTimer {
 public:
  static constexpr int kNotEnded = -1;

  void Notify() final;

 protected:
  ModalDriver(wxDialog* dialog, int periodMs);
  virtual bool Ready() const = 0;
  // The next action, if any is left.
  virtual void Act() = 0;

  wxDialog* m_dialog;

 private:
  static constexpr int kLimitMs = 12000;  // of ticks: longer when they come late
  int m_tickLimit;
  int m_ticks = 0;
};

// Keys (key code, modifiers) through the X server, one a tick, once the
// keyboard focus is on a window of the dialog.
class ModalTyper : public ModalDriver {
 public:
  ModalTyper(wxUIActionSimulator& sim, wxDialog* dialog, std::vector<std::pair<int, int>> keys);

 private:
  bool Ready() const override;
  void Act() override;

  wxUIActionSimulator& m_sim;
  std::vector<std::pair<int, int>> m_keys;
  std::size_t m_next = 0;
};

}  // namespace voltrane::testing
