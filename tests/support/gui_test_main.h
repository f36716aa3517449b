// The in-process toolkit start that the window test programs share in
// their main(): an application that loads the image handlers, started on
// the test's X server, the tests run inside it, the toolkit shut down; the
// event pump the tests wait with; clicks whose buttons' click filters run
// on a virtual clock; and modal dialogs run with keys, clicks or steps of
// the test's, within a bound.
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
// is ready for it; made before its modal loop starts (ShowModal, or a call
// of the program's that runs one), which it then runs inside. It is also
// the dialog's bound: a dialog still up some seconds of ticks after its
// last action (or after it came up, with nothing left to do) fails the
// test and has its modal loop ended, with kNotEnded where the loop is the
// toolkit's own, together with every modal window still open above it,
// innermost first. So a dialog that does not end fails the test in seconds
// instead of leaving the test's time-out to end it. A dialog that never
// comes up is left to the test to notice.
class ModalDriver : public wxTimer {
 public:
  static constexpr int kNotEnded = -1;

  ModalDriver(const ModalDriver&) = delete;
  ModalDriver& operator=(const ModalDriver&) = delete;
  ~ModalDriver() override;

  void Notify() final;

 protected:
  ModalDriver(wxDialog* dialog, int periodMs);
  // Whether `m_dialog` runs its modal loop (the toolkit's, or GTK's own for
  // a toolkit message box) and is shown on screen.
  bool Up() const;
  virtual bool Ready() const = 0;
  // The next action; false when none is left.
  virtual bool Act() = 0;

  wxDialog* m_dialog;

 private:
  static constexpr int kLimitMs = 10000;  // of ticks: longer when they come late
  // Ends the innermost modal window at or above `m_dialog`; false once
  // `m_dialog` itself is no longer up.
  bool EndInnermost();

  int m_tickLimit;
  int m_ticks = 0;
  bool m_ending = false;
  const wxDialog* m_asked = nullptr;  // the last one ended, until its loop has returned
};

// Steps run on a modal dialog, one a tick (50 ms) once it is up; none: the
// bound alone.
class ModalSteps : public ModalDriver {
 public:
  ModalSteps(wxDialog* dialog, std::vector<std::function<void()>> steps);

 private:
  bool Ready() const override { return Up(); }
  bool Act() override;

  std::vector<std::function<void()>> m_steps;
  std::size_t m_next = 0;
};

// Runs `dialog`'s modal loop through `open` (its ShowModal unless given)
// while `steps` act on it (ModalSteps); returns what `open` returns.
int RunModal(wxDialog* dialog, std::vector<std::function<void()>> steps, const std::function<int()>& open = {});

// Keys (key code, modifiers) through the X server, one a tick, once the
// keyboard focus is on a window of the dialog.
class ModalTyper : public ModalDriver {
 public:
  ModalTyper(wxUIActionSimulator& sim, wxDialog* dialog, std::vector<std::pair<int, int>> keys);

 private:
  bool Ready() const override;
  bool Act() override;

  wxUIActionSimulator& m_sim;
  std::vector<std::pair<int, int>> m_keys;
  std::size_t m_next = 0;
};

}  // namespace voltrane::testing
