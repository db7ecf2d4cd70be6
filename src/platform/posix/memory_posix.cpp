// Large pages for the heap (glibc) and for big buffers.
#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/memory.h"

// The build switch; on unless the build says otherwise.
#ifndef GAEB_LARGE_PAGE_HEAP
#define GAEB_LARGE_PAGE_HEAP 1
#endif
// The sanitizer's allocator is not glibc's: the arithmetic below would not hold.
#if GAEB_LARGE_PAGE_HEAP && defined(__linux__) && defined(__GLIBC__) && \
    !defined(__SANITIZE_ADDRESS__)
#define GAEB_HEAP_TUNING 1
#else
#define GAEB_HEAP_TUNING 0
#endif

namespace platform {

namespace {

// The advice for the whole pages inside the range.
void AdviseWholePages(void* data, size_t size, int advice) {
  const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + page - 1) & ~(page - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + size) & ~(page - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, advice);
}

}  // namespace

void DiscardPages(void* data, size_t size) { AdviseWholePages(data, size, MADV_DONTNEED); }

void PrepareForWriting(void* data, size_t size) {
#ifndef MADV_POPULATE_WRITE
  constexpr int MADV_POPULATE_WRITE = 23;  // Linux 5.14; older kernels refuse it, and nothing changes
#endif
  AdviseWholePages(data, size, MADV_POPULATE_WRITE);
}

void TrimHeap() {
#if defined(__GLIBC__)
  ::malloc_trim(0);
#endif
}

#if GAEB_HEAP_TUNING
namespace {

constexpr size_t kHeapStep = size_t{32} << 20;
constexpr size_t kHeapReserve = kLargePageHeapReserve;
// Read, parsed and written, an input takes up to about ten times its size on the heap; up to this
// size it fits in the reserve.
constexpr uint64_t kSmallInput = kLargePageHeapSmallInput;

// Sets the heap up inside the process: a reserve on large pages, kept for the process's life. The
// advice holds only for the mapping it was given to, and the heap grows by new mappings without
// it, so this suits an input known to fit. Freed memory is not handed back while the heap stays
// within the reserve.
void ReserveLargePageHeap() {
  constexpr uintptr_t kLarge = uintptr_t{2} << 20;
  ::mallopt(M_MMAP_THRESHOLD, static_cast<int>(kHeapStep));
  ::mallopt(M_TOP_PAD, static_cast<int>(kHeapStep));
  ::mallopt(M_TRIM_THRESHOLD, static_cast<int>(kHeapReserve + 2 * kHeapStep));
  const uintptr_t start = reinterpret_cast<uintptr_t>(::sbrk(0));
  ::mallopt(M_MMAP_MAX, 0);  // the reserve from the heap itself, not a mapping of its own
  void* reserve = std::malloc(kHeapReserve);
  ::mallopt(M_MMAP_MAX, 65536);
  const uintptr_t end = reinterpret_cast<uintptr_t>(::sbrk(0));
  asm volatile("" : : "r"(reserve) : "memory");  // the pair must not be optimised away
  std::free(reserve);
  if (!reserve || end < start + kHeapReserve) return;  // the heap could not grow in place
  // All above the old end is free now. The heap starts at a random address: the part below the
  // first large-page boundary is kept out of use, so that all that follows lies on large pages.
  // The advice comes before anything is written above the boundary.
  const uintptr_t top = end - ::mallinfo2().keepcost;
  const uintptr_t boundary = (top + 64 + kLarge - 1) & ~(kLarge - 1);
  if (boundary >= end) return;
  ::madvise(reinterpret_cast<void*>(boundary), end - boundary, MADV_HUGEPAGE);
  // A chunk ends where the next begins: this one makes the next begin at the boundary.
  void* below = std::malloc(boundary - top - 2 * sizeof(size_t));
  asm volatile("" : : "r"(below) : "memory");  // kept for the life of the process
}

}  // namespace
#endif

void UseLargePageHeap(const std::string& input) {
#if GAEB_HEAP_TUNING
  // Every small allocation of a document tree lands on the heap; where page faults are dear, a
  // heap of 4 KiB pages costs more than the import itself.
  const char* current = std::getenv("GLIBC_TUNABLES");
  if (current && std::strstr(current, "glibc.malloc.hugetlb")) return;  // done, or the user's
  std::ifstream modes("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string line;
  if (!std::getline(modes, line) || line.find("[never]") != std::string::npos) return;
  // Only an input known to fit gets the reserve. A bigger one keeps the heap as it is: the
  // document no longer lives on the heap, and a heap on large pages there cost more time and
  // memory than it saved, on a busy machine most of all.
  struct stat st;
  if (!input.empty() && ::stat(input.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
      static_cast<uint64_t>(st.st_size) <= kSmallInput)
    ReserveLargePageHeap();
#else
  (void)input;
#endif
}

}  // namespace platform
