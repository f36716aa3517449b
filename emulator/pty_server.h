// Serves a DeviceEmulator on a pseudo-terminal in real time, so that the
// program's own termios layer can talk to it through the pty's slave path.
//
// The master side is opened with posix_openpt and the line set raw; the
// server keeps a slave descriptor of its own so that the master never sees
// a hang-up between two clients. Serve() runs on the calling thread until
// the stop flag is raised (a signal handler may raise it) or, when asked,
// until standard input ends.
#pragma once

#include <csignal>
#include <functional>
#include <string>

#include "emulator/device_emulator.h"

namespace voltrane {

class PtyServer {
 public:
  // The emulator must run on the real clock and outlive the server.
  explicit PtyServer(DeviceEmulator& emulator);
  ~PtyServer();
  PtyServer(const PtyServer&) = delete;
  PtyServer& operator=(const PtyServer&) = delete;

  // Opens the pty; false with a message in `error` on failure.
  bool Open(std::string& error);
  const std::string& SlavePath() const { return m_slavePath; }

  // Relays bytes between the pty and the emulator until `stop` becomes
  // non-zero, or standard input reaches its end when `until_stdin_eof`.
  // Returns 0, or 1 after an I/O failure of the pty.
  int Serve(const volatile std::sig_atomic_t& stop, bool until_stdin_eof);

  // Set before Serve: standard input is read as command lines, each handed
  // (without its line end) to `handler` on the serving thread.
  void SetCommandHandler(std::function<void(const std::string&)> handler) { m_onCommand = std::move(handler); }

 private:
  DeviceEmulator& m_emulator;
  int m_master = -1;
  int m_slave = -1;
  std::string m_slavePath;
  std::function<void(const std::string&)> m_onCommand;
  std::string m_pendingInput;
};

}  // namespace voltrane
