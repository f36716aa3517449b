/*
 * Stores the clock's time at Start and compares the time elapsed since then with the period on
 * each query, so no timer runs.
 */
#include "controls/timed_lock.h"

#include "platform/clock.h"

namespace voltrane {

TimedLock::TimedLock(const Clock& clock, std::uint32_t periodMs) : m_clock(&clock), m_periodMs(periodMs) {}

bool TimedLock::IsRunning() const {
  return m_started && m_clock->NowMs() - m_startedMs < m_periodMs;
}

void TimedLock::Start() {
  m_startedMs = m_clock->NowMs();
  m_started = true;
}

void TimedLock::Stop() { m_started = false; }

}  // namespace voltrane
