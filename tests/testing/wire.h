// The exchange service's wire format for building and reading bytes in tests: little-endian
// integers, UTF-16 LE texts, string entries of a data run and whole frames.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace testing_support {

inline std::string LE(uint64_t value, int width) {
  std::string out;
  for (int i = 0; i < width; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  return out;
}
inline uint64_t ReadLE(const std::string& bytes, size_t at, int width) {
  uint64_t v = 0;
  for (int i = width - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
  return v;
}
inline std::string Utf16(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out += LE(c, 2);
  return out;
}
inline std::string StringEntry(const std::u16string& name, const std::u16string& value) {
  return LE(name.size() * 2, 4) + Utf16(name) + LE(value.size() * 2, 8) + Utf16(value);
}
inline std::string Frame(const std::string& id, const std::string& run) {
  return LE(id.size(), 8) + id + LE(run.size(), 8) + run;
}
inline std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

// The string entries of a well-formed run (names and values as UTF-16 code units).
inline std::map<std::u16string, std::u16string> DecodeRun(const std::string& run) {
  std::map<std::u16string, std::u16string> values;
  size_t pos = 0;
  // A length field of `width` bytes and the UTF-16 text it counts; false when the run is cut.
  auto text = [&](int width, std::u16string& out) {
    if (pos + width > run.size()) return false;
    const size_t n = static_cast<size_t>(ReadLE(run, pos, width));
    pos += width;
    if (n > run.size() - pos) return false;
    for (size_t i = 0; i + 1 < n; i += 2) out.push_back(static_cast<char16_t>(ReadLE(run, pos + i, 2)));
    pos += n;
    return true;
  };
  for (;;) {
    std::u16string name, value;
    if (!text(4, name) || !text(8, value)) break;
    values.emplace(name, value);
  }
  return values;
}

}  // namespace testing_support
