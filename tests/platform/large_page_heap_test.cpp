// The heap tuning rests on how glibc lays out its heap. A C library that lays it out otherwise
// must fail here, not leave the programs quietly on small pages.
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/memory.h"
#include "platform/process.h"
#include "testing/scratch_folder.h"

namespace {

using testing_support::ScratchFolder;

constexpr uintptr_t kLarge = uintptr_t{2} << 20;

// Why this build on this kernel leaves the heap as it is; none where it tunes it.
const char* WhyNoTuning() {
#if !GAEB_LARGE_PAGE_HEAP
  return "built with GAEB_LARGE_PAGE_HEAP off";
#elif defined(__SANITIZE_ADDRESS__)
  return "the sanitizer's allocator is not glibc's";
#else
  std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string modes;
  if (!std::getline(in, modes) || modes.find("[never]") != std::string::npos)
    return "the kernel offers no transparent huge pages";
  return nullptr;
#endif
}

struct Mapping {
  uintptr_t begin = 0, end = 0;
  std::string flags;  // as VmFlags gives them, each with a blank on both sides
};

// The mapping of this process that holds the address, from /proc/self/smaps.
std::optional<Mapping> MappingOf(uintptr_t address) {
  std::ifstream in("/proc/self/smaps");
  std::string line;
  std::optional<Mapping> found;
  while (std::getline(in, line)) {
    unsigned long begin = 0, end = 0;
    if (std::sscanf(line.c_str(), "%lx-%lx ", &begin, &end) == 2) {
      if (found) return found;  // its block had no VmFlags line
      if (begin <= address && address < end) found = Mapping{begin, end, {}};
    } else if (found && line.rfind("VmFlags:", 0) == 0) {
      found->flags = line.substr(8) + " ";
      return found;
    }
  }
  return found;
}

uintptr_t Break() {
  return reinterpret_cast<uintptr_t>(::sbrk(0));
}

// The small-input path, as a tool takes it early in main: the reserve comes from the heap
// itself, the heap's free top then begins on a large-page boundary and is marked for huge
// pages, allocations are served from it and what is freed stays.
TEST(LargePageHeap, SmallInputGetsItsReserveOnLargePages) {
  if (const char* why = WhyNoTuning()) GTEST_SKIP() << why;
  const char* tunables = std::getenv("GLIBC_TUNABLES");
  if (tunables && std::strstr(tunables, "glibc.malloc.hugetlb"))
    GTEST_SKIP() << "GLIBC_TUNABLES already names glibc.malloc.hugetlb: " << tunables;

  const uintptr_t before = Break();
  platform::UseLargePageHeap(std::string(GAEB_FIXTURES) + "/gaeb/sample.d83");
  const uintptr_t end = Break();
  const uintptr_t top = end - ::mallinfo2().keepcost;  // where the heap's free top begins

  ASSERT_GE(end - before, platform::kLargePageHeapReserve) << "the heap did not grow in place";
  EXPECT_EQ(top % kLarge, 0u) << "the free top begins off a large-page boundary, at " << top;
  EXPECT_GE(end - top, platform::kLargePageHeapReserve - 2 * kLarge);

  const std::optional<Mapping> mapping = MappingOf(top);
  ASSERT_TRUE(mapping.has_value());
  EXPECT_EQ(mapping->begin, top) << "the advice does not begin at the boundary";
  EXPECT_GE(mapping->end, end);
  EXPECT_NE(mapping->flags.find(" hg "), std::string::npos)
      << "not marked for huge pages; VmFlags:" << mapping->flags;

  // Below the mapping threshold, so from the reserve; freed, it stays with the heap.
  constexpr size_t kBlock = size_t{16} << 20;
  void* block = std::malloc(kBlock);
  const uintptr_t at = reinterpret_cast<uintptr_t>(block);
  EXPECT_TRUE(at >= top && at + kBlock <= end) << "a block of 16 MiB came from elsewhere";
  EXPECT_EQ(Break(), end) << "the heap grew although the reserve had room";
  std::free(block);
  EXPECT_EQ(Break(), end) << "freed memory went back to the system";
}

// No input makes the program start itself anew or changes the C library's settings: a big or
// unknown input keeps the heap as it is, and the user's own setting stays.
TEST(LargePageHeap, NoInputRestartsTheProgram) {
  ScratchFolder dir("heap");
  const std::string small = dir.Write("small.d83", "x");
  const std::string limit = dir.Write("limit.d83", "");
  const std::string large = dir.Write("large.d83", "");
  std::filesystem::resize_file(limit, platform::kLargePageHeapSmallInput);
  std::filesystem::resize_file(large, platform::kLargePageHeapSmallInput + 1);
  const struct {
    const char* what;
    std::string input;
    const char* tunables;  // as the child is started; null for none
  } cases[] = {
      {"unknown input", "", nullptr},
      {"large file", large, nullptr},
      {"file at the limit", limit, nullptr},
      {"small file", small, nullptr},
      {"missing file", dir / "none.d83", nullptr},
      {"folder", dir.path(), nullptr},
      {"user's other setting", large, "glibc.malloc.arena_max=1"},
      {"user's large-page setting", large, "glibc.malloc.hugetlb=0"},
  };
  const char* const own = std::getenv("GLIBC_TUNABLES");
  const std::optional<std::string> saved = own ? std::optional<std::string>(own) : std::nullopt;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.tunables)
      ::setenv("GLIBC_TUNABLES", c.tunables, 1);
    else
      ::unsetenv("GLIBC_TUNABLES");
    const platform::ProcessResult r =
        platform::RunProcess(GAEB_HEAP_CHILD, {c.input, "two words", ""});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, std::string(c.tunables ? c.tunables : "") + "\n" + c.input + "\ntwo words\n\n");
  }
  if (saved)
    ::setenv("GLIBC_TUNABLES", saved->c_str(), 1);
  else
    ::unsetenv("GLIBC_TUNABLES");
}

}  // namespace
