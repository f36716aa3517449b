#include "worker/message_queue.h"

namespace voltrane {

void MessageQueue::Post(WorkerMessage message) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_requests.push_back(std::move(message));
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
  std::deque<WorkerMessage> dropped;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    dropped.swap(m_requests);
  }
}

}  // namespace voltrane
