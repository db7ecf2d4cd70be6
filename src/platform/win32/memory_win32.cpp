// Nothing to advise: pages are provided as they are written.
#include "platform/memory.h"

namespace platform {

void DiscardPages(void*, size_t) {}
void TrimHeap() {}
void PrepareForWriting(void*, size_t) {}

}  // namespace platform
