/*
 * Pins down the arithmetic of the virtual clock and checks the steady clock against the system's
 * time. The virtual clock is moved by steps and by absolute targets, in milliseconds and
 * microseconds, and its wall time is derived from the same count. The last virtual test moves one
 * clock from several threads at once.
 */
#include "platform/virtual_clock.h"

#include <ctime>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/clock.h"

namespace voltrane {
namespace {

TEST(VirtualClockTest, MovesOnlyWhenAdvancedOrSlept) {
  VirtualClock clock(100);
  EXPECT_EQ(clock.NowMs(), 100u);
  EXPECT_EQ(clock.NowMs(), 100u);
  clock.SleepMs(16);
  EXPECT_EQ(clock.NowMs(), 116u);
  clock.Advance(4);
  EXPECT_EQ(clock.NowMs(), 120u);
  clock.AdvanceTo(1000);
  EXPECT_EQ(clock.NowMs(), 1000u);
  clock.AdvanceTo(999);  // the past: no change
  EXPECT_EQ(clock.NowMs(), 1000u);
  clock.AdvanceTo(1000);
  EXPECT_EQ(clock.NowMs(), 1000u);
}

TEST(VirtualClockTest, KeepsMicrosecondsAndTruncatesThemToMilliseconds) {
  VirtualClock clock(100);
  EXPECT_EQ(clock.NowUs(), 100000u);
  clock.AdvanceUs(999);
  EXPECT_EQ(clock.NowMs(), 100u) << "as the steady clock, a millisecond only when it is whole";
  EXPECT_EQ(clock.NowUs(), 100999u);
  clock.AdvanceUs(1);
  EXPECT_EQ(clock.NowMs(), 101u);
  clock.AdvanceToUs(101500);
  clock.AdvanceToUs(101400);  // the past: no change
  EXPECT_EQ(clock.NowUs(), 101500u);
  // The target is 101000 us, behind the current 101500, so the started millisecond keeps its 500
  // us; Advance(2) then gives 103500.
  clock.AdvanceTo(101);  // a millisecond already begun: no change
  EXPECT_EQ(clock.NowUs(), 101500u);
  clock.Advance(2);
  EXPECT_EQ(clock.NowUs(), 103500u);
}

TEST(VirtualClockTest, WallTimeFollowsVirtualTime) {
  VirtualClock clock(0, 1'600'000'000);
  EXPECT_EQ(clock.WallSeconds(), 1'600'000'000);
  clock.Advance(999);
  EXPECT_EQ(clock.WallSeconds(), 1'600'000'000);
  clock.Advance(1);
  EXPECT_EQ(clock.WallSeconds(), 1'600'000'001);
  clock.SetEpochStart(10);
  // The new start replaces the old one while the elapsed 1000 ms still count: 10 + 1 = 11.
  EXPECT_EQ(clock.WallSeconds(), 11);
  EXPECT_EQ(clock.NowMs(), 1000u);  // the monotonic time is untouched
}

TEST(VirtualClockTest, ConcurrentSleepsAndAdvancesAllCount) {
  VirtualClock clock;
  constexpr int kThreads = 4;
  constexpr int kSteps = 10000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&clock, t] {
      for (int i = 0; i < kSteps; ++i) {
        if (t % 2 == 0) {
          clock.SleepMs(1);
        } else {
          // A target already passed must never undo another thread's advance.
          const std::uint64_t seen = clock.NowMs();
          // After this step the clock is at least seen + 1, so the AdvanceTo below must change
          // nothing. The total is then exactly 4 * 10000 = 40000 ms; a lost update or a step back
          // would make it smaller.
          clock.Advance(1);
          clock.AdvanceTo(seen);
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(clock.NowMs(), static_cast<std::uint64_t>(kThreads * kSteps));
}

TEST(SteadyClockTest, MonotonicAndWallTimeMatchesSystem) {
  Clock& clock = SteadyClock();
  EXPECT_EQ(&clock, &SteadyClock());
  const std::uint64_t first = clock.NowMs();
  EXPECT_LE(first, clock.NowMs());
  // time() reads a coarse clock that may lag by a tick: allow a second.
  const std::int64_t before = static_cast<std::int64_t>(std::time(nullptr));
  const std::int64_t wall = clock.WallSeconds();
  const std::int64_t after = static_cast<std::int64_t>(std::time(nullptr));
  EXPECT_LE(before - 1, wall);
  EXPECT_LE(wall, after + 1);
}

}  // namespace
}  // namespace voltrane
