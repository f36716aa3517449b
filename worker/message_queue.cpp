/*
 * Posting and waking change the state under the mutex and notify after releasing it; the worker
 * sleeps on the condition variable until a request or the wake flag is there.
 */
#include "worker/message_queue.h"

#include "platform/clock.h"

namespace voltrane {

void MessageQueue::Post(WorkerMessage message) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requests.push_back(std::move(message));
  }
  m_changed.notify_one();
}

void MessageQueue::Wake() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_woken = true;
  }
  m_changed.notify_one();
}

void MessageQueue::WaitForRequest(Clock& clock, std::uint32_t ms) {
  std::unique_lock<std::mutex> lock(m_mutex);
  clock.WaitFor(lock, m_changed, ms, [this] { return m_woken || !m_requests.empty(); });
  // Cleared whatever ended the wait, so several Wake() calls before it count as one.
  m_woken = false;
}

bool MessageQueue::TryTake(WorkerMessage& message) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_requests.empty()) return false;
  message = std::move(m_requests.front());
  m_requests.pop_front();
  return true;
}

std::size_t MessageQueue::Size() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_requests.size();
}

void MessageQueue::Clear() {
  // Declared outside the lock's scope, so the dropped requests are destroyed after the mutex is
  // released.
  std::deque<WorkerMessage> dropped;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    dropped.swap(m_requests);
  }
}

}  // namespace voltrane
