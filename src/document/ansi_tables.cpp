#include "document/ansi_tables.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>

#include "platform/codepages.h"
#include "support/support.h"

namespace document {
namespace {

std::unique_ptr<AnsiTables> BuildTables(unsigned codePage) {
  auto tables = std::make_unique<AnsiTables>();
  tables->codePage = codePage;

  std::string allBytes(256, '\0');
  for (int b = 0; b < 256; ++b) allBytes[b] = static_cast<char>(b);
  std::u16string wideOfBytes;
  platform::MultiByteToWide(platform::kCodePageAnsi, allBytes, wideOfBytes);
  std::string back;
  if (wideOfBytes.size() == 256)
    platform::WideToMultiByte(platform::kCodePageAnsi, wideOfBytes, back);

  platform::WideToMultiByte(platform::kCodePageAnsi, std::u16string(1, u'\xD800'),
                            tables->loneSurrogate);
  platform::WideToMultiByte(platform::kCodePageAnsi, std::u16string(u"\xD83D\xDE00"),
                            tables->surrogatePair);

  // Lead bytes (double-byte pages) and bytes that are no character on their own (UTF-8) do not
  // come back as themselves.
  tables->singleByte = back == allBytes;
  if (!tables->singleByte) return tables;

  for (int b = 0; b < 256; ++b) tables->toWide[b] = wideOfBytes[b];
  tables->latin1Outside80To9F = true;
  for (int b = 0; b < 256; ++b)
    if ((b < 0x80 || b > 0x9F) && tables->toWide[b] != b) tables->latin1Outside80To9F = false;
  return tables;
}

}  // namespace

void AnsiTables::Fill(size_t block) const {
  filled_[block] = true;
  if (block >= 0xD8 && block <= 0xDF) return;  // surrogates: never looked up one by one
  std::u16string units(256, u'\0');
  for (size_t i = 0; i < 256; ++i) units[i] = static_cast<char16_t>(block << 8 | i);
  std::string bytes;
  platform::WideToMultiByte(platform::kCodePageAnsi, units, bytes);
  if (bytes.size() != units.size()) bytes.assign(units.size(), '?');  // not a single-byte page
  for (size_t i = 0; i < 256; ++i) fromWide_[block << 8 | i] = static_cast<uint8_t>(bytes[i]);
}

const AnsiTables& CurrentAnsiTables() {
  // One thread builds and writes the document; the cache needs no lock.
  static std::unique_ptr<AnsiTables> cached;
  const unsigned codePage = platform::AnsiCodePage();
  if (!cached || cached->codePage != codePage) cached = BuildTables(codePage);
  return *cached;
}


namespace {

// OEM to ANSI keeps the length and works byte by byte, so one table serves every text.
struct OemConversion {
  std::array<char, 256> table{};
  bool asciiKept = true;  // bytes below 0x80 stay as they are
};

const OemConversion& OemTable() {
  static const OemConversion conversion = [] {
    std::string all(256, '\0');
    for (int i = 0; i < 256; ++i) all[i] = static_cast<char>(i);
    const std::string converted = platform::OemTextToAnsi(all);
    OemConversion c;
    for (int i = 0; i < 256; ++i) {
      c.table[i] = converted.size() == 256 ? converted[i] : static_cast<char>(i);
      if (i < 0x80 && c.table[i] != static_cast<char>(i)) c.asciiKept = false;
    }
    return c;
  }();
  return conversion;
}

// Eight bytes as they are, then the high ones through the table. Texts are mostly ASCII with
// an umlaut every few words: the first high byte is converted without asking whether there is
// one (with none, an ASCII byte goes through the table and stays), so that only a second high
// byte among the eight takes a branch the processor can mispredict.
inline void ConvertEight(const OemConversion& conversion, const unsigned char* in, char* out) {
  uint64_t x;
  std::memcpy(&x, in, 8);
  std::memcpy(out, &x, 8);
  uint64_t high = x & 0x8080808080808080ull;
  const size_t first = static_cast<size_t>(std::countr_zero(high | 1ull << 63)) / 8;
  out[first] = conversion.table[in[first]];
  for (high &= high - 1; high != 0; high &= high - 1) {
    const size_t k = static_cast<size_t>(std::countr_zero(high)) / 8;
    out[k] = conversion.table[in[k]];
  }
}

}  // namespace

void AppendOemAsAnsi(std::string& target, std::string_view oem) {
  const OemConversion& conversion = OemTable();
  const size_t start = target.size();
  const size_t n = oem.size();
  target.resize(start + n);
  char* const out = target.data() + start;
  const auto* in = reinterpret_cast<const unsigned char*>(oem.data());
  size_t i = 0;
  if (conversion.asciiKept && std::endian::native == std::endian::little && n >= 8) {
    for (; i + 8 <= n; i += 8) ConvertEight(conversion, in + i, out + i);
    // The rest as the last eight bytes: those already converted come out the same again.
    if (i < n) ConvertEight(conversion, in + n - 8, out + n - 8);
    return;
  }
  for (; i < n; ++i) out[i] = conversion.table[in[i]];
}

// Single-byte ANSI pages through the table the document uses, others through the platform.
std::string Utf8ToAnsi(std::string_view utf8) {
  const size_t n = utf8.size();
  size_t i = support::AsciiPrefixLength(utf8);
  if (i == n) return std::string(utf8);
  const AnsiTables& tables = CurrentAnsiTables();
  if (!tables.singleByte) {
    std::u16string wide;
    platform::MultiByteToWide(65001, utf8, wide);
    std::string out;
    support::UnicodeToCodePage(platform::kCodePageAnsi, wide, out);
    return out;
  }
  // Written through a pointer, cut to size at the end: a character never takes more bytes than
  // its UTF-8 form, but for what a surrogate pair becomes, whose bytes the tables choose.
  std::string out(n + tables.surrogatePair.size(), '\0');
  char* o = out.data();
  std::memcpy(o, utf8.data(), i);
  o += i;
  const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
  while (i < n) {
    const unsigned c = s[i];
    if (c < 0x80) {
      *o++ = static_cast<char>(c);
      ++i;
    } else if (c < 0xE0 && i + 1 < n) {
      *o++ = static_cast<char>(
          tables.FromWide(static_cast<char16_t>(((c & 0x1F) << 6) | (s[i + 1] & 0x3F))));
      i += 2;
    } else if (c < 0xF0 && i + 2 < n) {
      const auto unit = static_cast<char16_t>(((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) |
                                              (s[i + 2] & 0x3F));
      // Never longer than the three bytes it replaces.
      const std::string_view kept = support::MeaningKeptForm(platform::kCodePageAnsi, unit);
      if (kept.empty()) {
        *o++ = static_cast<char>(tables.FromWide(unit));
      } else {
        std::memcpy(o, kept.data(), kept.size());
        o += kept.size();
      }
      i += 3;
    } else {
      std::memcpy(o, tables.surrogatePair.data(), tables.surrogatePair.size());
      o += tables.surrogatePair.size();
      i += 4;
    }
  }
  out.resize(static_cast<size_t>(o - out.data()));
  return out;
}


}  // namespace document
