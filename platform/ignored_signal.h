// Whether a signal's disposition is "ignore" (SIG_IGN) right now: what
// whoever started the program asked of it (nohup's SIGHUP, a shell's
// background job's SIGINT), as long as nothing in the program changed it.
// Any thread.
#pragma once

#include <signal.h>

namespace voltrane {

inline bool SignalIgnored(int signal) {
  struct sigaction action {};
  return sigaction(signal, nullptr, &action) == 0 && (action.sa_flags & SA_SIGINFO) == 0 &&
         action.sa_handler == SIG_IGN;
}

}  // namespace voltrane
