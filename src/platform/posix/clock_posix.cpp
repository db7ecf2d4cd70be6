/*
 * The POSIX system clock. Sleep really blocks the calling thread, Milliseconds reads the steady
 * clock, and Now breaks the real-time clock into local calendar fields. SystemClock hands out one
 * function-local static instance.
 */
#include <time.h>

#include <chrono>
#include <thread>

#include "platform/clock.h"

namespace platform {
namespace {

class SystemTime final : public Clock {
 public:
  void Sleep(uint32_t milliseconds) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
  // Only differences are ever taken, so a clock that never jumps serves best.
  int64_t Milliseconds() override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  LocalDateTime Now() override {
    struct timespec ts;
    ::clock_gettime(CLOCK_REALTIME, &ts);
    struct tm t;
    ::localtime_r(&ts.tv_sec, &t);
    // tm_year counts from 1900 and tm_mon from 0, hence the +1900 and +1. The milliseconds come
    // from the nanoseconds: 123456789 ns gives 123.
    return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
            t.tm_min,         t.tm_sec,     static_cast<int>(ts.tv_nsec / 1000000)};
  }
};

}  // namespace

Clock& SystemClock() {
  static SystemTime clock;
  return clock;
}

}  // namespace platform
