// The regional settings of the environment.
#include <langinfo.h>
#include <locale.h>

#include "platform/system_separator.h"

namespace platform {

// The environment's LC_NUMERIC, read without setlocale so no program has to call it.
char SystemDecimalSeparator() {
  static const char separator = [] {
    char result = '.';
    locale_t loc = ::newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (loc != static_cast<locale_t>(0)) {
      // Through this thread's locale: a statically linked C library answers nl_langinfo_l from
      // the global locale whatever it is given.
      const locale_t previous = ::uselocale(loc);
      const char* radix = ::nl_langinfo(RADIXCHAR);
      if (radix && radix[0] && !radix[1]) result = radix[0];
      ::uselocale(previous);
      ::freelocale(loc);
    }
    return result;
  }();
  return separator;
}

}  // namespace platform
