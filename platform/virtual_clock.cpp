/*
 * Keeps simulated time as one atomic microsecond counter, from which the other readings are
 * derived by integer division. The epoch start is stored apart, so changing it shifts the wall
 * time without moving the counter.
 */
#include "platform/virtual_clock.h"

namespace voltrane {

VirtualClock::VirtualClock(std::uint64_t start_ms, std::int64_t epoch_start)
    : m_nowUs(start_ms * 1000), m_epochStart(epoch_start) {}

std::uint64_t VirtualClock::NowMs() const { return m_nowUs.load() / 1000; }

std::uint64_t VirtualClock::NowUs() const { return m_nowUs.load(); }

// With epoch start 1700000000 and the counter at 2500000 this gives 1700000002.
std::int64_t VirtualClock::WallSeconds() const {
  return m_epochStart.load() + static_cast<std::int64_t>(m_nowUs.load() / 1000000);
}

void VirtualClock::SleepMs(std::uint32_t ms) { Advance(ms); }

void VirtualClock::Advance(std::uint64_t ms) { m_nowUs.fetch_add(ms * 1000); }

void VirtualClock::AdvanceTo(std::uint64_t t) { AdvanceToUs(t * 1000); }

void VirtualClock::AdvanceUs(std::uint64_t us) { m_nowUs.fetch_add(us); }

void VirtualClock::AdvanceToUs(std::uint64_t t) {
  // Compare-and-swap loop: a concurrent Advance past `t` must not be undone.
  std::uint64_t current = m_nowUs.load();
  // A failed exchange puts the fresh value into `current`, so the test against `t` is repeated on
  // it.
  while (current < t && !m_nowUs.compare_exchange_weak(current, t)) {
  }
}

void VirtualClock::SetEpochStart(std::int64_t seconds) { m_epochStart.store(seconds); }

}  // namespace voltrane
