// Time as the retry and time-out rules see it: pauses, elapsed wall-clock milliseconds and the
// local date for file names. Replaceable, as the pipe transport is, so that tests of those rules
// run on a clock that advances when it is told to sleep instead of really waiting.
#pragma once

#include <cstdint>

namespace platform {

struct LocalDateTime {
  int year, month, day, hour, minute, second, millisecond;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual void Sleep(uint32_t milliseconds) = 0;
  // Milliseconds on the wall clock: the pipe time-outs are wall-clock time, not CPU time. Only
  // differences mean anything.
  virtual int64_t Milliseconds() = 0;
  virtual LocalDateTime Now() = 0;
};

// The clock the code runs on: the system's, unless a test installed its own (SetClock).
Clock& CurrentClock();
// The system's own clock, whatever is installed.
Clock& SystemClock();

inline void Sleep(uint32_t milliseconds) { CurrentClock().Sleep(milliseconds); }
inline int64_t WallClockMilliseconds() { return CurrentClock().Milliseconds(); }
inline LocalDateTime Now() { return CurrentClock().Now(); }

}  // namespace platform
