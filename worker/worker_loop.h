// The worker thread's body: one request per pass, one connection-procedure
// step per pass once enabled, a 1 ms pause, and the closing commands to the
// adapter when the exit flag is raised.
//
// Runs on the worker thread only, except RequestExit(), which the interface
// thread calls. Handlers registered for request kinds run on the worker.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>

#include "worker/message_queue.h"

namespace voltrane {

class Clock;

// What the loop needs of the device side. The connection procedure and the
// adapter transport provide it; tests provide fakes.
class WorkerDeviceSide {
 public:
  virtual ~WorkerDeviceSide() = default;
  // One step of the connection procedure; never sleeps.
  virtual void RunConnectionStep() = 0;
  // The unit's turbo (fast) mode is forbidden while `disabled` is true.
  virtual void SetTurboDisabled(bool disabled) = 0;
  // Up to three closing commands to the adapter (power off, mode 2, turbo
  // off), each only when needed and only while the adapter answers from its
  // main program. Failures are not reported.
  virtual void SendClosingCommands() = 0;
};

// The exit flag and its lock, shared by the interface thread (sets it) and
// the worker (reads it once per pass).
class ExitFlag {
 public:
  void Raise() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_raised = true;
  }
  std::mutex& Lock() { return m_lock; }
  bool RaisedLocked() const { return m_raised; }  // caller holds Lock()

 private:
  std::mutex m_lock;
  bool m_raised = false;
};

class WorkerLoop {
 public:
  using Handler = std::function<void(const WorkerMessage&)>;

  WorkerLoop(MessageQueue& queue, ExitFlag& exitFlag, WorkerDeviceSide& device, Clock& clock);

  // Installs the handler of one request kind (0..54). Kinds without a handler
  // are dropped with their data. Kinds 40 and 54 are the loop's own.
  void SetHandler(std::int32_t kind, Handler handler);

  // Runs passes until the exit flag (closing commands, returns 0) or until
  // `cancelled` answers true at the start of a pass (no closing commands,
  // returns 0).
  int Run(const std::function<bool()>& cancelled = {});

  // One pass; false when the loop ended (exit flag seen and handled).
  bool RunPass();

  bool ConnectionProcedureEnabled() const { return m_connectionProcedureEnabled; }

 private:
  void Dispatch(const WorkerMessage& message);

  MessageQueue& m_queue;
  ExitFlag& m_exitFlag;
  WorkerDeviceSide& m_device;
  Clock& m_clock;
  std::array<Handler, 55> m_handlers;
  bool m_connectionProcedureEnabled = false;
};

}  // namespace voltrane
