// Large pages: nothing to do on Windows.
#include <string>

#include "platform/platform.h"

namespace platform {

// Large pages need a privilege that ordinary users lack; the buffers stay as they are.
void PreferLargePages(void*, size_t) {}
void UseLargePageHeap(const std::string&) {}

}  // namespace platform
