// Memory from the system: pages handed back, pages provided ahead of writing.
#pragma once

#include <cstddef>

namespace platform {

// The pages wholly inside the range go back to the system; their bytes are lost and read as
// zero when touched again. Nothing happens where the system offers no such call.
void DiscardPages(void* data, size_t size);

// The whole pages of the range are about to be written: the system may provide them all now, in
// one call, instead of one fault at a time. Nothing happens where it cannot.
void PrepareForWriting(void* data, size_t size);

// The C library's heap gives the free pages inside it back to the system, where it can.
void TrimHeap();

}  // namespace platform
