// The modal windows open at a time: the program's own dialogs, the toolkit's
// file dialogs and message boxes, whatever runs ShowModal. Each runs an
// event loop of its own on top of the code that opened it, so the main
// frame may go only once every one of those loops has returned; the close
// ends them first.
//
// EndAll ends the open modal windows, innermost first and each as if it had
// been cancelled (ShowModal returns wxID_CANCEL), and then calls the given
// function from the event loop once none is open any longer. From the first
// EndAll on, a modal window that is about to open is refused: its ShowModal
// returns wxID_CANCEL at once, without showing it.
//
// One instance follows every modal window of the process while it lives.
// Interface thread only.
#pragma once

#include <functional>
#include <vector>

#include <wx/event.h>
#include <wx/modalhook.h>
#include <wx/timer.h>

class ModalWindows : public wxEvtHandler, private wxModalDialogHook {
 public:
  ModalWindows();
  ~ModalWindows() override;

  bool AnyOpen() const { return !m_open.empty(); }
  // Whether EndAll has been asked for (modal windows are refused).
  bool Ending() const { return m_ending; }

  // See above. A later call while the first is still ending the windows
  // adds its function; each is called once, in the order given.
  void EndAll(std::function<void()> whenNoneOpen);

 private:
  int Enter(wxDialog* dialog) override;
  void Exit(wxDialog* dialog) override;

  void ScheduleStep();
  void Step();
  // Ends `dialog`'s loop; false when it runs none that can be ended yet.
  static bool End(wxDialog& dialog);

  std::vector<wxDialog*> m_open;  // in the order they opened; a dialog may be here twice
  wxDialog* m_asked = nullptr;    // the innermost one, asked to end, until it has
  std::vector<std::function<void()>> m_whenNoneOpen;
  wxTimer m_retry;
  bool m_ending = false;
  bool m_stepQueued = false;
};
