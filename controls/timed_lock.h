// A one-shot lock measured on a Clock: closed for a fixed period after it is
// started, open again once the period has passed. The skinned buttons use it
// as their click filter (250 ms) and the sliders as the lock after a release
// (300 ms); the clock is injectable so that tests decide when time passes.
// Not thread-safe: the interface thread owns it.
#pragma once

#include <cstdint>

namespace voltrane {

class Clock;

class TimedLock {
 public:
  // `clock` must outlive the lock; `periodMs` in milliseconds.
  TimedLock(const Clock& clock, std::uint32_t periodMs);

  // True from Start() until `periodMs` have passed on the clock.
  bool IsRunning() const;
  // Closes the lock for the period, counted from now.
  void Start();
  // Opens the lock at once.
  void Stop();
  std::uint32_t PeriodMs() const { return m_periodMs; }
  // Measures on `clock` from now on (tests set theirs right after construction).
  void SetClock(const Clock& clock) { m_clock = &clock; }

 private:
  const Clock* m_clock;
  std::uint32_t m_periodMs;
  std::uint64_t m_startedMs = 0;
  bool m_started = false;
};

}  // namespace voltrane
