// The queue of requests from the interface thread to the worker.
//
// Thread-safe: any thread posts, the worker takes. The lock is held only
// while a request is appended or taken, never while one is handled. The
// worker waits on the queue between passes, so that an idle worker sleeps
// until a request, a wake-up or its next deadline.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

#include "worker/worker_message.h"

namespace voltrane {

class Clock;

class MessageQueue {
 public:
  void Post(WorkerMessage message);
  // Takes the front request without waiting; false when the queue is empty.
  bool TryTake(WorkerMessage& message);
  std::size_t Size() const;
  // Drops every waiting request together with its data block.
  void Clear();

  // Returns when a request is waiting, when Wake() was called since the last
  // wait, or when `ms` have passed on `clock` (Clock::kForever: no deadline).
  void WaitForRequest(Clock& clock, std::uint32_t ms);
  // Ends the current or the next wait (the exit flag was raised).
  void Wake();

 private:
  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<WorkerMessage> m_requests;
  bool m_woken = false;
};

}  // namespace voltrane
