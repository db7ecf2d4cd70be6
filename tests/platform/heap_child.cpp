// A child for the heap tests: tunes its heap as the tools do, for the input named first, then
// writes the GLIBC_TUNABLES it runs with and its arguments, one a line.
#include <cstdio>
#include <cstdlib>

#include "platform/memory.h"

int main(int argc, char** argv) {
  platform::UseLargePageHeap(argc > 1 ? argv[1] : "");
  const char* tunables = std::getenv("GLIBC_TUNABLES");
  std::printf("%s\n", tunables ? tunables : "");
  for (int i = 1; i < argc; ++i) std::printf("%s\n", argv[i]);
  return 0;
}
