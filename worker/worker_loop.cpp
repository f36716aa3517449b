#include "worker/worker_loop.h"


#include "platform/clock.h"
#include "platform/trace.h"

namespace voltrane {

WorkerLoop::WorkerLoop(MessageQueue& queue, ExitFlag& exitFlag, WorkerDeviceSide& device, Clock& clock)
    : m_queue(queue), m_exitFlag(exitFlag), m_device(device), m_clock(clock) {}

void WorkerLoop::SetHandler(std::int32_t kind, Handler handler) {
  if (kind < 0 || kind >= kWorkerMessageKinds) return;
  m_handlers[static_cast<std::size_t>(kind)] = std::move(handler);
}

void WorkerLoop::RunAtClose(std::int32_t kind) {
  if (kind < 0 || kind >= kWorkerMessageKinds) return;
  m_runAtClose[static_cast<std::size_t>(kind)] = true;
}

int WorkerLoop::Run() {
  for (;;) {
    if (!RunPass()) return 0;
    // A busy procedure steps again at once: its exchanges wait on the
    // serial line, and a request still gets in between two steps. Any
    // other wait ends early when a request is posted or the exit raised.
    const std::uint32_t wait = NextWaitMs();
    if (wait == 0) continue;
    m_queue.WaitForRequest(m_clock, wait == WorkerDeviceSide::kNothingDue ? Clock::kForever : wait);
  }
}

std::uint32_t WorkerLoop::NextWaitMs() const {
  if (m_queue.Size() > 0) return 0;
  return m_connectionProcedureEnabled ? m_stepWaitMs : WorkerDeviceSide::kNothingDue;
}

bool WorkerLoop::RunPass() {
  WorkerMessage message;
  if (m_queue.TryTake(message)) {
    Dispatch(message);
    // The request's data block goes with `message` at the end of the pass.
  }

  if (m_connectionProcedureEnabled) m_stepWaitMs = m_device.RunConnectionStep();

  if (!m_exitFlag.Raised()) return true;
  // The flag, once raised, stays raised. A report the user sent while the
  // worker was busy (an update check that the close has just stopped) is
  // not lost unseen: it is still handled here, within the close time-out
  // of its mail, or told as not sent.
  HandleWaitingAtClose();
  std::lock_guard<std::mutex> lock(m_exitFlag.Lock());
  // The lock stays held during the closing commands, so the interface
  // thread's close handler sees a worker that is either running or done.
  m_device.SendClosingCommands();
  TraceLine() << "\n\nExit worker thread: OK\n\n";
  return false;
}

void WorkerLoop::HandleWaitingAtClose() {
  int dropped = 0;
  WorkerMessage message;
  while (m_queue.TryTake(message)) {
    const auto kind = static_cast<std::uint32_t>(message.kind);
    if (kind < static_cast<std::uint32_t>(kWorkerMessageKinds) && m_runAtClose[kind]) {
      Dispatch(message);
    } else {
      ++dropped;
    }
    message = WorkerMessage();  // its data block goes now
  }
  if (dropped > 0) TraceLine() << "\nAt the close: " << dropped << " waiting requests dropped";
}

void WorkerLoop::Dispatch(const WorkerMessage& message) {
  // Negative kinds compare as large unsigned numbers: dropped like those past the catalogue.
  const auto kind = static_cast<std::uint32_t>(message.kind);
  if (kind >= static_cast<std::uint32_t>(kWorkerMessageKinds)) return;

  switch (kind) {
    case E_WorkerMessage_StartConnectionProcedure:
      m_connectionProcedureEnabled = true;
      return;
    case E_WorkerMessage_SetFastRead: {
      const std::uint8_t* byte = message.DataAs<std::uint8_t>();
      m_device.SetTurboDisabled(byte == nullptr || *byte != 1);
      return;
    }
    default:
      break;
  }
  const Handler& handler = m_handlers[kind];
  if (handler) handler(message);
}

}  // namespace voltrane
