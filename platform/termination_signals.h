// The signals that ask a program to end (SIGTERM, SIGINT and SIGHUP, the
// last one at a session's logout), turned into calls of an ordinary
// function, so that the program can close as it would from its window.
//
// The instance is made first thing in main(), before any other thread
// exists: it blocks the three signals on that thread, so every thread
// started later inherits the mask and none of them is ever interrupted or
// killed by them, and a thread of its own ("signals") takes them from then
// on. A signal that was ignored (SIG_IGN) when the program started, e.g.
// SIGHUP under nohup, is not watched: it stays ignored, and is unblocked
// so that none of it waits pending. What a watched signal does depends on
// how far the start has come:
//   - at first (nothing begun that a close would have to finish) the
//     process ends at once with status 0, writing nothing;
//   - after Hold, the signal is kept until a handler is set;
//   - with a handler, the handler is called with the signal's number: on
//     the watcher thread for a signal that arrives later, on the setting
//     thread for one that was kept. Never inside a signal handler.
// Child processes get an empty mask where they are started, and keep the
// signals ignored at the program's start ignored (platform/process). Only
// one instance may live at a time; construction and destruction on the
// main thread.
#pragma once

#include <functional>
#include <mutex>
#include <thread>

namespace voltrane {

class TerminationSignals {
 public:
  TerminationSignals();
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;
  // Stops the watcher; the signals stay blocked (the process is ending).
  ~TerminationSignals();

  // False when the signals could not be watched (they then keep their
  // default handling).
  bool Watching() const { return m_watching; }

  // From now on a signal is kept instead of ending the process.
  void Hold();
  // Hands every later signal, and the one kept (if any), to `onSignal`; an
  // empty function makes later signals kept again. Waits for a call of the
  // previous handler that is under way.
  void SetHandler(std::function<void(int)> onSignal);

 private:
  void Watch();
  void Deliver(int signal);

  std::mutex m_mutex;
  std::function<void(int)> m_onSignal;
  bool m_holding = false;
  int m_kept = 0;  // the first signal kept, 0 for none
  int m_signalFd = -1;
  int m_stopFd = -1;
  std::thread m_watcher;
  bool m_watching = false;
};

}  // namespace voltrane
