// Memory from the system: pages handed back, and the heap of a small import on large pages. Where
// page faults are dear (virtual machines), a small import's heap on 4 KiB pages costs more than
// the import of the bytes on it. Only Linux with glibc has anything to do for the heap; a build
// with GAEB_LARGE_PAGE_HEAP off leaves it as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// The pages wholly inside the range go back to the system; their bytes are lost and read as
// zero when touched again. Nothing happens where the system offers no such call.
void DiscardPages(void* data, size_t size);

// The whole pages of the range are about to be written: the system may provide them all now, in
// one call, instead of one fault at a time. Nothing happens where it cannot.
void PrepareForWriting(void* data, size_t size);

// The C library's heap gives the free pages inside it back to the system, where it can.
void TrimHeap();

// For the programs that build big documents, early in main, given the input about to be read
// when it is known: on Linux with glibc, an input of up to kLargePageHeapSmallInput gives the C
// library's heap a reserve in place on large pages, where they are offered. Anything else, and
// a GLIBC_TUNABLES that names glibc.malloc.hugetlb, leaves the heap as it is.
//
// The programs that call it, once each, and what they pass:
//   gaeb-importer       src/launcher/main.cpp              the first dropped file of args[4]
//   gaeb2json           tools/gaeb2json/main.cpp           the file, once it is known to be there
//   rtf2txt             tools/rtf2txt/main.cpp             the file, or nothing for standard input
//   gaeb-exchange-stub  tools/exchange-stub/main.cpp       nothing: a document arrives whole
//   the benchmarks      bench/common/bench_main.cpp,       nothing
//                       bench/exchange/exchange_bench.cpp
void UseLargePageHeap(const std::string& input = std::string());

// Inputs up to this size are served in place; read, parsed and written, they fit in the reserve.
inline constexpr uint64_t kLargePageHeapSmallInput = uint64_t{4} << 20;
inline constexpr size_t kLargePageHeapReserve = size_t{64} << 20;

}  // namespace platform
