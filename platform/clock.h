// Time seam: monotonic milliseconds, wall time and sleep.
// Production code uses SteadyClock; tests and the device emulator share one
// VirtualClock, so that protocol time-outs and waits run deterministically
// and take no real time.
#pragma once

#include <cstdint>

namespace voltrane {

class Clock {
 public:
  virtual ~Clock() = default;
  // Monotonic milliseconds since an arbitrary start; never goes back.
  virtual std::uint64_t NowMs() const = 0;
  // Seconds since the Unix epoch (wall time, may jump).
  virtual std::int64_t WallSeconds() const = 0;
  // Lets `ms` milliseconds pass on this clock.
  virtual void SleepMs(std::uint32_t ms) = 0;
};

// The process-wide production clock (std::chrono::steady_clock / system_clock).
Clock& SteadyClock();

}  // namespace voltrane
