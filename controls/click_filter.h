// The click filter of the skinned controls: after a click that passes, the
// filter stays closed for a fixed time, and the clicks that arrive meanwhile
// are swallowed without extending that time (a double click counts once).
// A TimedLock started by each click that passes.
// Time comes from a Clock, so tests drive it with a VirtualClock.
// Thread: that of its owner (the interface thread for the controls).
#pragma once

#include <cstdint>

#include "controls/timed_lock.h"

class ClickFilter {
 public:
  // `clock` must outlive the filter; by default the steady clock.
  explicit ClickFilter(std::uint32_t closedMs);
  ClickFilter(std::uint32_t closedMs, const voltrane::Clock& clock);

  // True when the filter is open; it then closes for closedMs from now.
  // False while closed (the closing time is not extended).
  bool Pass();
  // True while a passed click lies less than closedMs back.
  bool IsClosed() const;

  void SetClock(const voltrane::Clock& clock) { m_lock.SetClock(clock); }
  std::uint32_t ClosedMs() const { return m_lock.PeriodMs(); }

 private:
  voltrane::TimedLock m_lock;
};
