/*
 * Moves bytes between a pseudo-terminal's master side and the emulator in a single-threaded poll
 * loop. Open prepares both descriptors and must succeed before Serve, which opens the emulator's
 * line, then in each pass writes out replies that are due, sleeps, and feeds in whatever arrived.
 * Standard input shares the loop: it can supply command lines, end the loop, or both.
 */
#include "emulator/pty_server.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <optional>

namespace voltrane {
namespace {

constexpr int kMaxPollMs = 50;

// A write may take only part of the data, so the loop advances by what was accepted. Open makes
// the master non-blocking; when its buffer is full, the loop waits for room instead of failing.
bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, kMaxPollMs);
        continue;
      }
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

PtyServer::PtyServer(DeviceEmulator& emulator) : m_emulator(emulator) {}

PtyServer::~PtyServer() {
  // Descriptors start at -1, so a destructor after an Open that stopped halfway closes just what
  // was opened.
  if (m_slave >= 0) ::close(m_slave);
  if (m_master >= 0) ::close(m_master);
}

bool PtyServer::Open(std::string& error) {
  m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
  // The slave can be opened only after grantpt and unlockpt have succeeded on the master.
  if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
    error = std::string("cannot open a pseudo-terminal: ") + std::strerror(errno);
    return false;
  }
  const char* name = ::ptsname(m_master);
  if (name == nullptr) {
    error = std::string("cannot name the pseudo-terminal: ") + std::strerror(errno);
    return false;
  }
  m_slavePath = name;
  m_slave = ::open(name, O_RDWR | O_NOCTTY);
  if (m_slave < 0) {
    error = std::string("cannot open ") + m_slavePath + ": " + std::strerror(errno);
    return false;
  }
  // Raw mode turns off echo, line buffering and newline translation, which would otherwise alter
  // binary frames.
  termios tio{};
  if (::tcgetattr(m_slave, &tio) == 0) {
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, B57600);
    ::cfsetospeed(&tio, B57600);
    ::tcsetattr(m_slave, TCSANOW, &tio);
  }
  ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
  return true;
}

int PtyServer::Serve(const volatile std::sig_atomic_t& stop, bool until_stdin_eof) {
  const std::optional<std::uint64_t> generation = m_emulator.Open();
  m_emulator.SetLine(kLineBaud, 8, 1, 0);
  std::uint8_t buffer[512];
  while (stop == 0) {
    // Send what is due, then sleep until the next byte is due or input comes.
    for (std::size_t n; (n = m_emulator.TakeDue(buffer, sizeof buffer)) != 0;) {
      if (!WriteAll(m_master, buffer, n)) return 1;
    }
    // The cap bounds how long a raised stop flag can go unnoticed during a sleep. A byte due in 12
    // ms gives a timeout of 12, one due in 400 ms gives 50, and an overdue one gives 0.
    int timeout = kMaxPollMs;
    if (const std::optional<std::uint64_t> next = m_emulator.NextDueMs()) {
      const std::uint64_t now = m_emulator.GetClock().NowMs();
      timeout = *next <= now ? 0 : static_cast<int>(std::min<std::uint64_t>(*next - now, kMaxPollMs));
    }
    pollfd fds[2] = {{m_master, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    const bool readInput = until_stdin_eof || m_onCommand;
    const int ready = ::poll(fds, readInput ? 2 : 1, timeout);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return 1;
    }
    if ((fds[0].revents & POLLIN) != 0) {
      const ssize_t n = ::read(m_master, buffer, sizeof buffer);
      if (n > 0) m_emulator.HostWrite(buffer, static_cast<std::size_t>(n));
    }
    if (readInput && (fds[1].revents & (POLLIN | POLLHUP)) != 0) {
      const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
      if (n == 0 && until_stdin_eof) break;
      if (n <= 0) {
        m_onCommand = nullptr;  // input is gone: stop polling it
        continue;
      }
      if (m_onCommand) {
        m_pendingInput.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
        // Reads need not match lines: "ab\ncd" hands over "ab" and keeps "cd" until its newline
        // arrives.
        for (std::size_t end; (end = m_pendingInput.find('\n')) != std::string::npos;) {
          const std::string line = m_pendingInput.substr(0, end);
          m_pendingInput.erase(0, end + 1);
          m_onCommand(line);
        }
      }
    }
  }
  if (generation) m_emulator.Close(*generation);
  return 0;
}

}  // namespace voltrane
