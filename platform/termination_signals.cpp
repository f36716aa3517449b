#include "platform/termination_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

namespace voltrane {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr unsigned char kStopByte = 0;

// The handler may only write to a pipe: the watcher thread does the rest.
std::atomic<int> g_writeEnd{-1};
struct sigaction g_previous[sizeof(kSignals) / sizeof(kSignals[0])];
int g_readEnd = -1;

void OnSignal(int signal) {
  const int savedErrno = errno;
  const int fd = g_writeEnd.load();
  if (fd >= 0) {
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = write(fd, &byte, 1);
  }
  errno = savedErrno;
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal) : m_onSignal(std::move(onSignal)) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  g_readEnd = fds[0];
  g_writeEnd = fds[1];
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < sizeof(kSignals) / sizeof(kSignals[0]); ++i) {
    sigaction(kSignals[i], &action, &g_previous[i]);
  }
  m_installed = true;
  m_watcher = std::thread([this] { Watch(); });
}

TerminationSignals::~TerminationSignals() {
  if (!m_installed) return;
  for (std::size_t i = 0; i < sizeof(kSignals) / sizeof(kSignals[0]); ++i) {
    sigaction(kSignals[i], &g_previous[i], nullptr);
  }
  const int fd = g_writeEnd.exchange(-1);
  [[maybe_unused]] const ssize_t written = write(fd, &kStopByte, 1);
  m_watcher.join();
  close(fd);
  close(g_readEnd);
  g_readEnd = -1;
}

void TerminationSignals::Watch() {
  for (;;) {
    unsigned char byte = 0;
    const ssize_t got = read(g_readEnd, &byte, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0 || byte == kStopByte) return;
    m_onSignal(byte);
  }
}

}  // namespace voltrane
