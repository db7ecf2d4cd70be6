/*
 * Finds the line breaks that ForEachLine splits at and collects the lines it yields into strings.
 * NextLineBreak scans sixteen bytes per step with SSE2, then finishes byte by byte.
 */
#include "support/support.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace support {

size_t NextLineBreak(const char* data, size_t from, size_t n) {
  size_t i = from;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
  for (; i + 16 <= n; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const int hits = _mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf)));
    // Bit k of the mask is set for a CR or LF at i + k, so the lowest set bit marks the first
    // break in the block.
    if (hits != 0) return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(hits)));
  }
#endif
  // Covers the tail shorter than sixteen bytes, or the whole range without SSE2.
  for (; i < n; ++i)
    if (data[i] == '\r' || data[i] == '\n') return i;
  return n;
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  ForEachLine(text, [&](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

}  // namespace support
