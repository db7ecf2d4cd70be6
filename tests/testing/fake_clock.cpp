/*
 * Implements the fake clock: the constructor installs it through the platform test hook and the
 * destructor removes it, Sleep records each pause and advances the atomic time, and Now turns the
 * elapsed milliseconds into a time on a fixed date.
 */
#include "testing/fake_clock.h"

#include <numeric>

#include "platform/test_hooks.h"

namespace testing_support {

FakeClock::FakeClock() { platform::SetClock(this); }
FakeClock::~FakeClock() { platform::SetClock(nullptr); }

void FakeClock::Sleep(uint32_t milliseconds) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    pauses_.push_back(milliseconds);
  }
  // The time is atomic, so it moves outside the lock, which guards only the pause list.
  now_ += milliseconds;
}

platform::LocalDateTime FakeClock::Now() {
  const int64_t ms = now_.load();
  const int64_t seconds = ms / 1000;
  // The hour is 10 plus the elapsed hours modulo 14. For example, 3,723,456 ms gives 11:02:03.456.
  return {2026,
          12,
          13,
          static_cast<int>(10 + seconds / 3600 % 14),
          static_cast<int>(seconds / 60 % 60),
          static_cast<int>(seconds % 60),
          static_cast<int>(ms % 1000)};
}

std::vector<uint32_t> FakeClock::Pauses() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return pauses_;
}

int64_t FakeClock::Slept() const {
  // The sum works on a copy taken under the lock, so it does not hold the mutex while adding.
  std::vector<uint32_t> p = Pauses();
  return std::accumulate(p.begin(), p.end(), int64_t{0});
}

}  // namespace testing_support
