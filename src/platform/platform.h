// The seam between the system and the operating system, one header per concern; this one
// gathers them. Everything above this folder is platform-free; the bodies live in win32/ and
// posix/, in files named after the concern.
#pragma once

#include <cstddef>
#include <string>

#include "platform/clock.h"
#include "platform/codepages.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/locale.h"
#include "platform/pipes.h"
#include "platform/process.h"
#include "platform/ui.h"

namespace platform {

// ---- memory ------------------------------------------------------------------------------------
// A hint that a large buffer about to be filled be backed by large pages (2 MiB on Linux), which
// makes the first touch of every page far cheaper where page faults are dear (virtual machines).
// Only whole large pages inside the range are affected; nothing happens where it is not offered.
void PreferLargePages(void* data, size_t size);
// For the programs that build big documents, early in main, given the input about to be read
// when it is known: on Linux with glibc, puts the C library's heap on large pages where they are
// offered. For a small input the heap gets a reserve in place; otherwise the program starts anew,
// once, with the library's own large-page settings. Returns at once where there is nothing to
// do, when GLIBC_TUNABLES already names glibc.malloc.hugetlb, or when the restart fails.
void UseLargePageHeap(const std::string& input = std::string());

}  // namespace platform
