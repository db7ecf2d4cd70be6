/*
 * Gives Clock its Windows behaviour: a blocking sleep, a millisecond counter that only moves
 * forward, and the local wall time split into fields. SystemClock hands out one static instance of
 * it.
 */
#include "platform/win32/windows_api.h"

#include "platform/clock.h"

namespace platform {
namespace {

class SystemTime final : public Clock {
 public:
  void Sleep(uint32_t milliseconds) override { ::Sleep(milliseconds); }
  int64_t Milliseconds() override { return static_cast<int64_t>(::GetTickCount64()); }
  LocalDateTime Now() override {
    SYSTEMTIME t;
    ::GetLocalTime(&t);
    return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
  }
};

}  // namespace

Clock& SystemClock() {
  static SystemTime clock;
  return clock;
}

}  // namespace platform
