#include "platform/termination_signals.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <iostream>

#include "platform/ignored_signal.h"
#include "platform/thread_name.h"
#include "platform/trace.h"

namespace voltrane {
namespace {

const int kTerminationSignals[] = {SIGTERM, SIGINT, SIGHUP};

}  // namespace

TerminationSignals::TerminationSignals() {
  // A signal that whoever started the program ignores (nohup's SIGHUP, the
  // SIGINT of a shell's background job) stays ignored, as it would in any
  // program. Blocked, it would be queued all the same: it is left out of
  // the watched set and unblocked, which discards one the starter's block
  // kept pending.
  sigset_t set;
  sigset_t ignored;
  sigemptyset(&set);
  sigemptyset(&ignored);
  for (const int signal : kTerminationSignals) sigaddset(SignalIgnored(signal) ? &ignored : &set, signal);
  pthread_sigmask(SIG_UNBLOCK, &ignored, nullptr);
  if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) return;
  m_signalFd = signalfd(-1, &set, SFD_CLOEXEC);
  m_stopFd = eventfd(0, EFD_CLOEXEC);
  if (m_signalFd >= 0 && m_stopFd >= 0) {
    try {
      m_watcher = std::thread([this] { Watch(); });
      m_watching = true;
      return;
    } catch (const std::system_error&) {
    }
  }
  // Without a watcher the signals would be held for ever: give them their
  // default handling back.
  if (m_signalFd >= 0) close(m_signalFd);
  if (m_stopFd >= 0) close(m_stopFd);
  m_signalFd = m_stopFd = -1;
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

TerminationSignals::~TerminationSignals() {
  if (!m_watching) return;
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = write(m_stopFd, &one, sizeof one);
  m_watcher.join();
  close(m_signalFd);
  close(m_stopFd);
}

void TerminationSignals::Hold() {
  std::lock_guard lock(m_mutex);
  m_holding = true;
}

void TerminationSignals::SetHandler(std::function<void(int)> onSignal) {
  std::lock_guard lock(m_mutex);
  m_holding = true;
  m_onSignal = std::move(onSignal);
  if (m_onSignal && m_kept != 0) {
    const int kept = m_kept;
    m_kept = 0;
    m_onSignal(kept);
  }
}

void TerminationSignals::Deliver(int signal) {
  std::lock_guard lock(m_mutex);
  if (m_onSignal) {
    m_onSignal(signal);
  } else if (m_holding) {
    TraceLine() << "\nsignal " << signal << ": the close waits until the program can run it";
    if (m_kept == 0) m_kept = signal;
  } else {
    // Nothing has begun yet that a close would have to finish or write.
    TraceLine() << "\nsignal " << signal << " before the start: ending";
    std::cout.flush();
    _exit(0);
  }
}

void TerminationSignals::Watch() {
  NameThisThread("signals");
  pollfd fds[2] = {{m_signalFd, POLLIN, 0}, {m_stopFd, POLLIN, 0}};
  for (;;) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents != 0) return;
    if ((fds[0].revents & POLLIN) == 0) continue;
    signalfd_siginfo info{};
    const ssize_t got = read(m_signalFd, &info, sizeof info);
    if (got == static_cast<ssize_t>(sizeof info)) Deliver(static_cast<int>(info.ssi_signo));
  }
}

}  // namespace voltrane
