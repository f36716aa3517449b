#include "app/modal_windows.h"

#include <algorithm>

#include <wx/dialog.h>

#include "platform/gui/native_dialog.h"
#include "platform/trace.h"

namespace {

// Only for a modal window that was seen opening but runs no loop yet that
// could be ended (none of the toolkit's or ours does so between the two).
constexpr int kRetryMs = 20;

}  // namespace

ModalWindows::ModalWindows() {
  m_retry.SetOwner(this);
  Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Step(); });
  Register();
}

ModalWindows::~ModalWindows() {
  Unregister();
  m_retry.Stop();
}

void ModalWindows::EndAll(std::function<void()> whenNoneOpen) {
  m_ending = true;
  if (whenNoneOpen) m_whenNoneOpen.push_back(std::move(whenNoneOpen));
  ScheduleStep();
}

int ModalWindows::Enter(wxDialog* dialog) {
  if (m_ending) {
    voltrane::TraceLine() << "\nclosing: modal window " << dialog->GetName() << " not opened";
    return wxID_CANCEL;
  }
  m_open.push_back(dialog);
  return wxID_NONE;
}

void ModalWindows::Exit(wxDialog* dialog) {
  // A dialog class whose ShowModal calls its base's is entered twice and
  // leaves in reverse order.
  const auto last = std::find(m_open.rbegin(), m_open.rend(), dialog);
  if (last != m_open.rend()) m_open.erase(std::next(last).base());
  if (dialog == m_asked && std::find(m_open.begin(), m_open.end(), dialog) == m_open.end()) m_asked = nullptr;
  if (m_ending) ScheduleStep();
}

void ModalWindows::ScheduleStep() {
  // Always from the event loop: the step that ends a window must run inside
  // that window's loop, and the functions waiting for the end only once the
  // innermost ShowModal has returned to its caller.
  if (m_stepQueued) return;
  m_stepQueued = true;
  CallAfter([this] {
    m_stepQueued = false;
    Step();
  });
}

void ModalWindows::Step() {
  if (m_open.empty()) {
    std::vector<std::function<void()>> waiting;
    waiting.swap(m_whenNoneOpen);
    for (auto& function : waiting) function();
    return;
  }
  wxDialog* innermost = m_open.back();
  if (innermost == m_asked) return;  // its Exit follows, and with it the next step
  // A dialog that GTK runs on top of it (a file chooser's message that it
  // cannot save under the name given) goes first, answered as closed. Its
  // loop and the modal window's then both end as this step returns to them.
  if (const int answered = AnswerDialogsAbove(*innermost)) {
    voltrane::TraceLine() << "\nclosing: " << answered << " GTK dialog(s) above modal window " << innermost->GetName()
                          << " answered";
  }
  if (!End(*innermost)) {
    m_retry.StartOnce(kRetryMs);
    return;
  }
  m_asked = innermost;
}

bool ModalWindows::End(wxDialog& dialog) {
  // The program's loop runs the program's dialogs and the toolkit's file
  // dialogs; the toolkit's message boxes run GTK's dialog loop instead.
  if (dialog.IsModal()) {
    dialog.EndModal(wxID_CANCEL);
  } else if (!AnswerNativeDialogWithClose(dialog)) {
    return false;
  }
  voltrane::TraceLine() << "\nclosing: modal window " << dialog.GetName() << " ended";
  return true;
}
