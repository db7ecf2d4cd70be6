// The "00.00" tax-rate form, the in-place trim the readers append with and the byte scans they
// share.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "import/text_tools.h"
#include "platform/locale.h"

namespace import {
namespace {

// Each case sets the decimal separator and then checks the digits. The whole part is padded to at
// least two digits and may grow past them, as with 100,00 and the 21-digit 1e20. 0.125 is exact in
// binary and rounds up to 00,13. 2.675 is stored just below its written value, so it stays 02,67.
// 99.995 carries into a third digit. -0.001 rounds to zero and shows no minus sign.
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
    // The separator is set before the call, so one table can hold both comma and point cases.
    platform::OverrideDecimalSeparator(c.separator);
    EXPECT_EQ(FormatTwoDecimals(c.value), c.expected) << c.value;
  }
  platform::OverrideDecimalSeparator(0);
}

// Bytes at or below the blank are stripped from both ends, so the 0x01 control byte goes. The 0xA0
// byte is kept, which shows bytes are not compared as signed chars; as a negative char it would
// fall below the blank and be trimmed.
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

// Only the tail from index from is trimmed, and what remains is joined to the untouched prefix.
// For example, "ab  c \r\n" from 2 trims "  c \r\n" to "c" and gives "abc". When from equals the
// size, as with "a" from 1, the string is left unchanged.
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

}  // namespace
}  // namespace import
