#include "platform/virtual_clock.h"

namespace voltrane {

VirtualClock::VirtualClock(std::uint64_t start_ms, std::int64_t epoch_start)
    : m_nowMs(start_ms), m_epochStart(epoch_start) {}

std::uint64_t VirtualClock::NowMs() const { return m_nowMs.load(); }

std::int64_t VirtualClock::WallSeconds() const {
  return m_epochStart.load() + static_cast<std::int64_t>(m_nowMs.load() / 1000);
}

void VirtualClock::SleepMs(std::uint32_t ms) { Advance(ms); }

void VirtualClock::Advance(std::uint64_t ms) { m_nowMs.fetch_add(ms); }

void VirtualClock::AdvanceTo(std::uint64_t t) {
  // Compare-and-swap loop: a concurrent Advance past `t` must not be undone.
  std::uint64_t current = m_nowMs.load();
  while (current < t && !m_nowMs.compare_exchange_weak(current, t)) {
  }
}

void VirtualClock::SetEpochStart(std::int64_t seconds) { m_epochStart.store(seconds); }

}  // namespace voltrane
