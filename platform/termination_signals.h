// The signals that ask a program to end (SIGTERM, SIGINT and SIGHUP, the
// last one at a session's logout), turned into calls of an ordinary
// function, so that the program can close as it would from its window.
//
// While an instance lives, each such signal calls `onSignal` with the
// signal's number, on a thread of the instance's own (never inside the
// signal handler). Only one instance may live at a time; destroying it puts
// the earlier handlers back. Construction and destruction on one thread.
#pragma once

#include <functional>
#include <thread>

namespace voltrane {

class TerminationSignals {
 public:
  explicit TerminationSignals(std::function<void(int)> onSignal);
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;
  ~TerminationSignals();

  // False when the handlers could not be installed (the signals then keep
  // their earlier handling).
  bool Installed() const { return m_installed; }

 private:
  void Watch();

  std::function<void(int)> m_onSignal;
  std::thread m_watcher;
  bool m_installed = false;
};

}  // namespace voltrane
