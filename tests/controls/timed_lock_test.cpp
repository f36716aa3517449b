// The click filter and release lock on the virtual clock.
#include "controls/timed_lock.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/virtual_clock.h"

namespace voltrane {
namespace {

// A click passes when the lock is idle and closes it; a swallowed click does not restart it.
std::vector<int> PassedClicks(std::uint32_t periodMs, const std::vector<int>& clicksMs) {
  VirtualClock clock;
  TimedLock lock(clock, periodMs);
  std::vector<int> passed;
  for (int at : clicksMs) {
    clock.AdvanceTo(static_cast<std::uint64_t>(at));
    if (lock.IsRunning()) continue;
    lock.Start();
    passed.push_back(at);
  }
  return passed;
}

TEST(TimedLock, SwallowedClicksDoNotRestartTheFilter) {
  EXPECT_EQ(PassedClicks(250, {0, 100}), (std::vector<int>{0}));
  EXPECT_EQ(PassedClicks(250, {0, 100, 200, 300}), (std::vector<int>{0, 300}));
  EXPECT_EQ(PassedClicks(250, {0, 249, 250}), (std::vector<int>{0, 250}));
  EXPECT_EQ(PassedClicks(300, {0, 299, 300, 599, 600}), (std::vector<int>{0, 300, 600}));
}

TEST(TimedLock, IdleUntilStartedAndStopOpensIt) {
  VirtualClock clock(5000);
  TimedLock lock(clock, 300);
  EXPECT_FALSE(lock.IsRunning()) << "a fresh lock is open even at a late clock reading";
  lock.Start();
  EXPECT_TRUE(lock.IsRunning());
  lock.Stop();
  EXPECT_FALSE(lock.IsRunning());
}

}  // namespace
}  // namespace voltrane
