// Large pages need a privilege that ordinary users lack; the heap and the buffers stay as they are.
#include "platform/memory.h"

namespace platform {

void DiscardPages(void*, size_t) {}
void TrimHeap() {}
void PrepareForWriting(void*, size_t) {}
void UseLargePageHeap(const std::string&) {}

}  // namespace platform
