#include "controls/click_filter.h"

#include "platform/clock.h"

ClickFilter::ClickFilter(std::uint32_t closedMs) : ClickFilter(closedMs, voltrane::SteadyClock()) {}

ClickFilter::ClickFilter(std::uint32_t closedMs, const voltrane::Clock& clock)
    : m_clock(&clock), m_closedMs(closedMs) {}

bool ClickFilter::IsClosed() const {
  return m_passedAtMs && m_clock->NowMs() - *m_passedAtMs < m_closedMs;
}

bool ClickFilter::Pass() {
  if (IsClosed()) return false;
  m_passedAtMs = m_clock->NowMs();
  return true;
}
