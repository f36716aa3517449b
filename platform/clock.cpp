/*
 * Provides the production clock on top of std::chrono and a default wait for other clocks. NowMs
 * and NowUs read steady_clock, while WallSeconds reads system_clock, so their values must not be
 * compared. Both forms of WaitFor expect the lock held and return with it held.
 */
#include "platform/clock.h"

#include <chrono>
#include <thread>

namespace voltrane {
namespace {

class SystemClock final : public Clock {
 public:
  std::uint64_t NowMs() const override {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
  }

  std::uint64_t NowUs() const override {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(since).count());
  }

  std::int64_t WallSeconds() const override {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<std::int64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(since).count());
  }

  void SleepMs(std::uint32_t ms) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }

  void WaitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, std::uint32_t ms,
               const std::function<bool()>& woken) override {
    // Taken as a number, kForever would end the wait after about 49.7 days, so it gets a wait
    // without a deadline.
    if (ms == kForever) {
      cv.wait(lock, woken);
    } else {
      // The outcome is not passed on: a caller that must tell a time-out from a wake-up checks its
      // own condition afterwards.
      cv.wait_for(lock, std::chrono::milliseconds(ms), woken);
    }
  }
};

}  // namespace

void Clock::WaitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, std::uint32_t ms,
                    const std::function<bool()>& woken) {
  if (woken()) return;
  if (ms == kForever) {
    cv.wait(lock, woken);  // only another thread can end this wait
    return;
  }
  // Released during the sleep so that other threads can take the mutex. woken is not asked again,
  // so the full time passes even if it turns true meanwhile.
  lock.unlock();
  SleepMs(ms);
  lock.lock();
}

Clock& SteadyClock() {
  // Function-local static: built on first use, thread-safe, never destroyed
  // before threads that still use it at exit (trivial destructor anyway).
  static SystemClock clock;
  return clock;
}

}  // namespace voltrane
