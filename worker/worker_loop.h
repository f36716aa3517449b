// The worker thread's body: one request per pass, one connection-procedure
// step per pass once enabled, and the closing commands to the adapter when
// the exit flag is raised. At the exit, the waiting requests of the kinds
// marked RunAtClose are still handled, in their order, before the closing
// commands; every other waiting request is dropped. Between passes the loop waits on the message
// queue: not at all while the procedure is busy, until the procedure's next
// deadline while it waits, and until a request (or the exit) while nothing
// is due, so that an idle program sleeps.
//
// Runs on the worker thread only. Handlers registered for request kinds run
// on the worker.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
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
  // What a step answers when nothing is due until the next request.
  static constexpr std::uint32_t kNothingDue = std::numeric_limits<std::uint32_t>::max();
  // One step of the connection procedure; never sleeps. Returns how many
  // milliseconds may pass before the next step is due (0: at once;
  // kNothingDue: only a request can make one due).
  virtual std::uint32_t RunConnectionStep() = 0;
  // The unit's turbo (fast) mode is forbidden while `disabled` is true.
  virtual void SetTurboDisabled(bool disabled) = 0;
  // Up to three closing commands to the adapter (power off, mode 2, turbo
  // off), each only when needed and only while the adapter answers from its
  // main program. Failures are not reported.
  virtual void SendClosingCommands() = 0;
};

// The exit flag and its lock, shared by the interface thread (sets it) and
// the worker (reads it once per pass). Raising it wakes a waiting worker
// through the queue given to Raise.
class ExitFlag {
 public:
  void Raise(MessageQueue& wake) {
    {
      std::lock_guard<std::mutex> lock(m_lock);
      m_raised = true;
    }
    wake.Wake();
  }
  bool Raised() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_raised;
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
  // Requests of `kind` that still wait when the exit flag is seen are
  // handled before the closing commands instead of being dropped: what the
  // user asked for and would lose unseen (a report to send). Their handler
  // tells what became of them, since the window is gone by then.
  void RunAtClose(std::int32_t kind);

  // Runs passes, waiting between them, until the exit flag (closing
  // commands, returns 0).
  int Run();

  // One pass, without the wait; false when the loop ended (exit flag seen
  // and handled).
  bool RunPass();
  // How long the loop may wait after the last pass before the next one:
  // 0 when a request waits or the procedure is busy, the procedure's
  // deadline while it waits, kNothingDue otherwise.
  std::uint32_t NextWaitMs() const;

  bool ConnectionProcedureEnabled() const { return m_connectionProcedureEnabled; }

 private:
  void Dispatch(const WorkerMessage& message);
  // Empties the queue at the exit: RunAtClose kinds handled, the rest dropped.
  void HandleWaitingAtClose();

  MessageQueue& m_queue;
  ExitFlag& m_exitFlag;
  WorkerDeviceSide& m_device;
  Clock& m_clock;
  std::array<Handler, kWorkerMessageKinds> m_handlers;
  std::array<bool, kWorkerMessageKinds> m_runAtClose{};
  bool m_connectionProcedureEnabled = false;
  std::uint32_t m_stepWaitMs = WorkerDeviceSide::kNothingDue;
};

}  // namespace voltrane
