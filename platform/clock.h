// Time seam: monotonic milliseconds, wall time and sleep.
// Production code uses SteadyClock; tests and the device emulator share one
// VirtualClock, so that protocol time-outs and waits run deterministically
// and take no real time.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace voltrane {

class Clock {
 public:
  virtual ~Clock() = default;
  // Monotonic milliseconds since an arbitrary start; never goes back.
  virtual std::uint64_t NowMs() const = 0;
  // The same in microseconds, for what needs finer time (the emulator's
  // wire timing); by default NowMs() * 1000.
  virtual std::uint64_t NowUs() const { return NowMs() * 1000; }
  // Seconds since the Unix epoch (wall time, may jump).
  virtual std::int64_t WallSeconds() const = 0;
  // Lets `ms` milliseconds pass on this clock.
  virtual void SleepMs(std::uint32_t ms) = 0;

  // Waits with `lock` held on entry and on return until `woken()` answers
  // true (checked under the lock, after each notification of `cv`) or `ms`
  // have passed on this clock; kForever waits for `woken()` alone.
  // This default lets the time pass by SleepMs unless already woken, so a
  // clock that only advances (a virtual one) never really waits for a
  // deadline; the steady clock waits on `cv`.
  static constexpr std::uint32_t kForever = 0xffffffffu;
  virtual void WaitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, std::uint32_t ms,
                       const std::function<bool()>& woken);
};

// The process-wide production clock (std::chrono::steady_clock / system_clock).
Clock& SteadyClock();

}  // namespace voltrane
