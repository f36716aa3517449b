// Deterministic clock for tests and the device emulator.
// Thread-safe: any thread may read or advance it. Time only moves when
// someone sleeps on it or advances it; nothing ever really sleeps.
// It keeps microseconds, so that what the emulator times finer than a
// millisecond (a byte on the wire) shows in NowUs(); NowMs() is NowUs()
// truncated, as the steady clock's are.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/clock.h"

namespace voltrane {

class VirtualClock : public Clock {
 public:
  // Wall time at NowMs() == 0, in seconds since the Unix epoch.
  static constexpr std::int64_t kDefaultEpochStart = 1700000000;

  explicit VirtualClock(std::uint64_t start_ms = 0,
                        std::int64_t epoch_start = kDefaultEpochStart);

  std::uint64_t NowMs() const override;
  std::uint64_t NowUs() const override;
  // epoch start + NowMs() / 1000.
  std::int64_t WallSeconds() const override;
  // Advances the virtual time by `ms` and returns at once.
  void SleepMs(std::uint32_t ms) override;

  // Moves the time forward by `ms`.
  void Advance(std::uint64_t ms);
  // Moves the time forward to `t` ms; a `t` in the past changes nothing.
  void AdvanceTo(std::uint64_t t);
  // The same in microseconds.
  void AdvanceUs(std::uint64_t us);
  void AdvanceToUs(std::uint64_t t);
  // Sets the wall time (seconds since the Unix epoch) that NowMs() == 0 maps to.
  void SetEpochStart(std::int64_t seconds);

 private:
  std::atomic<std::uint64_t> m_nowUs;
  std::atomic<std::int64_t> m_epochStart;
};

}  // namespace voltrane
