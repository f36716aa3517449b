#include "platform/virtual_clock.h"

namespace voltrane {

VirtualClock::VirtualClock(std::uint64_t start_ms, std::int64_t epoch_start)
    : now_ms_(start_ms), epoch_start_(epoch_start) {}

std::uint64_t VirtualClock::NowMs() const { return now_ms_.load(); }

std::int64_t VirtualClock::WallSeconds() const {
  return epoch_start_.load() + static_cast<std::int64_t>(now_ms_.load() / 1000);
}

void VirtualClock::SleepMs(std::uint32_t ms) { Advance(ms); }

void VirtualClock::Advance(std::uint64_t ms) { now_ms_.fetch_add(ms); }

void VirtualClock::AdvanceTo(std::uint64_t t) {
  // Compare-and-swap loop: a concurrent Advance past `t` must not be undone.
  std::uint64_t current = now_ms_.load();
  while (current < t && !now_ms_.compare_exchange_weak(current, t)) {
  }
}

void VirtualClock::SetEpochStart(std::int64_t seconds) { epoch_start_.store(seconds); }

}  // namespace voltrane
