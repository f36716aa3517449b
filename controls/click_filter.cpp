/*
 * Gates clicks with one TimedLock: Pass starts it only when it is not running, and IsClosed just
 * reads it.
 */
#include "controls/click_filter.h"

#include "platform/clock.h"

ClickFilter::ClickFilter(std::uint32_t closedMs) : ClickFilter(closedMs, voltrane::SteadyClock()) {}

ClickFilter::ClickFilter(std::uint32_t closedMs, const voltrane::Clock& clock) : m_lock(clock, closedMs) {}

bool ClickFilter::IsClosed() const { return m_lock.IsRunning(); }

bool ClickFilter::Pass() {
  if (m_lock.IsRunning()) return false;
  m_lock.Start();
  return true;
}
