// The "00.00" tax-rate form, the in-place trim the readers append with and the byte scans they
// share.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "import/text_tools.h"
#include "platform/platform.h"

namespace import {
namespace {

TEST(FormatTwoDecimals, PatternAndRounding) {
  struct {
    double value;
    char separator;
    const char* expected;
  } cases[] = {
      {19, ',', "19,00"},    {7, ',', "07,00"},     {0, ',', "00,00"},   {19, '.', "19.00"},
      {0.125, ',', "00,13"}, {2.675, ',', "02,67"}, {19.999, ',', "20,00"},
      {99.995, ',', "100,00"}, {100, ',', "100,00"}, {-7, ',', "-07,00"}, {-0.001, ',', "00,00"},
      {1e20, ',', "100000000000000000000,00"},
  };
  for (const auto& c : cases) {
    platform::OverrideDecimalSeparator(c.separator);
    EXPECT_EQ(FormatTwoDecimals(c.value), c.expected) << c.value;
  }
  platform::OverrideDecimalSeparator(0);
}

TEST(TrimInPlace, BothEndsUpToBlank) {
  struct {
    const char* in;
    const char* out;
  } cases[] = {{"", ""}, {" \t\r\n", ""}, {"  a b \x01", "a b"}, {"x", "x"}, {"\xA0x\xA0", "\xA0x\xA0"}};
  for (const auto& c : cases) {
    std::string s = c.in;
    TrimInPlace(s);
    EXPECT_EQ(s, c.out);
  }
}

TEST(TrimInPlace, OnlyThePartFromTheGivenPlaceOn) {
  struct {
    const char* in;
    size_t from;
    const char* out;
  } cases[] = {{"ab  c \r\n", 2, "abc"},  {"  x ", 1, " x"},    {"a \t", 1, "a"},
               {"a", 1, "a"},              {"a b", 3, "a b"},    {" \x01 ", 0, ""},
               {"k: v ", 2, "k:v"}};
  for (const auto& c : cases) {
    std::string s = c.in;
    TrimInPlace(s, c.from);
    EXPECT_EQ(s, c.out) << c.in << " from " << c.from;
  }
}

// The word-at-a-time scans must find the first hit wherever it falls relative to the eight-byte
// steps, and must not take a byte with the high bit set for its ASCII counterpart.
TEST(ByteScans, FirstHitAtEveryPlaceOfAWord) {
  for (size_t size = 0; size <= 25; ++size) {
    const std::string plain(size, 'x');
    EXPECT_EQ(FindEitherByte(plain.data(), plain.data() + size, '[', ']'), plain.data() + size);
    EXPECT_EQ(AsciiPrefixLength(plain), size);
    for (size_t at = 0; at < size; ++at) {
      for (const char hit : {'[', ']'}) {
        std::string text = plain;
        text[at] = hit;
        if (at + 1 < size) text[at + 1] = hit == '[' ? ']' : '[';  // a later hit does not count
        EXPECT_EQ(FindEitherByte(text.data(), text.data() + size, '[', ']') - text.data(),
                  static_cast<std::ptrdiff_t>(at))
            << size << " " << at << " " << hit;
      }
      std::string high = plain;
      high[at] = static_cast<char>('[' | 0x80);
      EXPECT_EQ(FindEitherByte(high.data(), high.data() + size, '[', ']'), high.data() + size);
      EXPECT_EQ(AsciiPrefixLength(high), at) << size << " " << at;
      high[at] = '\x7F';  // the last ASCII byte
      EXPECT_EQ(AsciiPrefixLength(high), size);
    }
  }
  // The scan starts where it is told, not at a word boundary of the text.
  const std::string lines = "abc\r\ndefghijklmnop\nq";
  EXPECT_EQ(FindEitherByte(lines.data() + 5, lines.data() + lines.size(), '\r', '\n') -
                lines.data(),
            18);
  EXPECT_EQ(AsciiPrefixLength(std::string_view("abc\xC3\xA4").substr(1)), 2u);
}

}  // namespace
}  // namespace import
