// Shortening, trimming and the number conversion that answers 0 instead of failing.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/codepages.h"
#include "platform/locale.h"
#include "support/support.h"

namespace support {

std::string ShortenText(const std::string& text, int maxLength) {
  if (static_cast<long long>(text.size()) <= maxLength) return text;
  size_t keep = maxLength > 2 ? static_cast<size_t>(maxLength - 2) : 0;
  return text.substr(0, keep) + "..";
}

std::string_view TrimView(std::string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ') ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
  return text.substr(begin, end - begin);
}

std::string Trim(std::string_view text) { return std::string(TrimView(text)); }

long double TextToFloatOrZero(std::string_view text) {
  return TextToFloatOrZero(text, platform::DecimalSeparator());
}

namespace {

// Powers of ten that a long double holds exactly (5^19 < 2^64).
constexpr long double kExactPowersOfTen[] = {
    1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,
    1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L};

// Some runtimes' from_chars reads a long double as a double and widens it (MinGW's); the short
// way below has to round as it does.
bool FromCharsReadsDouble() {
  static const bool asDouble = [] {
    const char tenth[] = "0.1";
    long double value = 0;
    std::from_chars(tenth, tenth + 3, value);
    return value == static_cast<long double>(0.1);
  }();
  return asDouble;
}

// A plain decimal of `digits` digits, `decimals` of them after the separator, as from_chars
// reads it; false where only from_chars knows. Both operands of the division are exact, so its
// one rounding is the correctly rounded value.
bool PlainDecimal(uint64_t mantissa, size_t digits, size_t decimals, long double& value) {
  if (digits > 19) return false;
  if (!FromCharsReadsDouble()) {
    value = static_cast<long double>(mantissa) / kExactPowersOfTen[decimals];
    return true;
  }
  if (mantissa > (uint64_t{1} << 53)) return false;
  value = static_cast<double>(mantissa) / static_cast<double>(kExactPowersOfTen[decimals]);
  return true;
}

}  // namespace

long double TextToFloatOrZero(std::string_view text, char separator) {
  size_t i = 0, n = text.size();
  while (i < n && text[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const size_t begin = i;
  size_t digits = 0, decimals = 0, separatorAt = std::string_view::npos;
  uint64_t mantissa = 0;
  for (; i < n; ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') {
      if (++digits <= 19) mantissa = mantissa * 10 + static_cast<uint64_t>(c - '0');
      if (separatorAt != std::string_view::npos) ++decimals;
    } else if (c == separator && separatorAt == std::string_view::npos) {
      separatorAt = i;
    } else {
      break;
    }
  }
  if (digits == 0) return 0;
  bool exponent = false;
  if (i < n && (text[i] == 'E' || text[i] == 'e')) {
    exponent = true;
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    size_t expDigits = 0;
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) ++expDigits;
    if (expDigits == 0) return 0;
  }
  const size_t end = i;
  while (i < n && text[i] == ' ') ++i;
  if (i != n) return 0;
  long double value = 0;
  // Quantities and prices take the short way, at a fraction of from_chars' cost.
  if (!exponent && PlainDecimal(mantissa, digits, decimals, value)) return negative ? -value : value;
  // Rebuilt in the notation from_chars reads, which knows no locale.
  std::string number(text.substr(begin, end - begin));
  if (separatorAt != std::string_view::npos) number[separatorAt - begin] = '.';
  auto [last, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (ec != std::errc() || last != number.data() + number.size() || !std::isfinite(value))
    return 0;
  return negative ? -value : value;
}

// For the tools' readers: documents and tables stay ANSI inside, terminals want UTF-8.
std::string AnsiToUtf8(const std::string& ansi) {
  const std::u16string wide = platform::AnsiToWide(ansi);
  std::string out;
  out.reserve(wide.size() + wide.size() / 8);
  for (size_t i = 0; i < wide.size(); ++i) {
    uint32_t c = wide[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
        wide[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (wide[++i] - 0xDC00);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

namespace {
constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
}

const char* FindEitherByte(const char* p, const char* const end, char a, char b) {
  auto has = [](uint64_t x, char c) {
    const uint64_t y = x ^ (kOnes * static_cast<uint8_t>(c));
    return ((y - kOnes) & ~y & kHighs) != 0;
  };
  for (; end - p >= 8; p += 8) {
    uint64_t x;
    std::memcpy(&x, p, 8);
    if (has(x, a) || has(x, b)) break;
  }
  while (p < end && *p != a && *p != b) ++p;
  return p;
}

size_t AsciiPrefixLength(std::string_view text) {
  const char* const s = text.data();
  const size_t n = text.size();
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t x;
    std::memcpy(&x, s + i, 8);
    if (x & kHighs) break;
  }
  while (i < n && static_cast<unsigned char>(s[i]) < 0x80) ++i;
  return i;
}

}  // namespace support
