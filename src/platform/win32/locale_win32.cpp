// The regional settings of the user.
#include "platform/win32/windows_api.h"

#include "platform/system_separator.h"

namespace platform {

char SystemDecimalSeparator() {
  static const char separator = [] {
    char buffer[8] = {};
    int got = ::GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buffer, sizeof buffer);
    return (got == 2 && buffer[0]) ? buffer[0] : '.';
  }();
  return separator;
}

}  // namespace platform
