// The queue of requests from the interface thread to the worker.
//
// Thread-safe: any thread posts, the worker takes. The lock is held only
// while a request is appended or taken, never while one is handled.
#pragma once

#include <deque>
#include <mutex>

#include "worker/worker_message.h"

namespace voltrane {

class MessageQueue {
 public:
  void Post(WorkerMessage message);
  // Takes the front request without waiting; false when the queue is empty.
  bool TryTake(WorkerMessage& message);
  std::size_t Size() const;
  // Drops every waiting request together with its data block.
  void Clear();

 private:
  mutable std::mutex m_mutex;
  std::deque<WorkerMessage> m_requests;
};

}  // namespace voltrane
