// A clock that only moves when the code under test sleeps (or the test says so): retry and
// time-out rules run instantly, and their pauses can be counted exactly.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/clock.h"

namespace testing_support {

class FakeClock final : public platform::Clock {
 public:
  // Installs itself for the code under test; the destructor puts the system's clock back.
  FakeClock();
  ~FakeClock() override;
  FakeClock(const FakeClock&) = delete;
  FakeClock& operator=(const FakeClock&) = delete;

  void Sleep(uint32_t milliseconds) override;
  int64_t Milliseconds() override { return now_.load(); }
  // 13.12.2026 10:00:00.000 plus the time passed (within the day).
  platform::LocalDateTime Now() override;

  void Advance(int64_t milliseconds) { now_ += milliseconds; }
  // Every pause asked for, in order.
  std::vector<uint32_t> Pauses() const;
  int64_t Slept() const;

 private:
  std::atomic<int64_t> now_{0};
  mutable std::mutex mutex_;
  std::vector<uint32_t> pauses_;
};

}  // namespace testing_support
