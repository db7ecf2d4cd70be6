/*
 * Tests the support library's text helpers: case-folding search and replace, shortening with dots,
 * number parsing that follows the decimal separator, line splitting and trimming, FreeAndClear,
 * and the word-at-a-time byte scans. Fixed tables pin down the edge cases, and seeded random
 * rounds hold the fast code against simple references: ReferenceReplace for the replace family,
 * std::from_chars for plain decimals, and a character-by-character loop for SplitLines. The
 * TextToFloat fixture sets the separator through a platform override and resets it when each test
 * ends.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <random>
#include <string>
#include <string_view>

#include "platform/locale.h"
#include "support/support.h"

namespace {

// expected is what ReplaceAllText in place and FastReplaceText must both produce.
struct ReplaceCase {
  std::string text, search, replacement, expected;
};

TEST(ReplaceAllText, CaseInsensitiveForLetterPairsOnly) {
  // Matches are found left to right and never overlap, and the scan resumes after each one. "
  // " with "  " gives three blanks: two pairs are replaced and the fifth blank is kept. "xAbAbA"
  // matches "AbA" at 1, then the remaining "bA" is too short, giving "x_bA". An empty search, or
  // one longer than the text, changes nothing.
  const ReplaceCase cases[] = {
      {"a.gaeb<BR>b.gaeb<br>", "<br>", "\r\n", "a.gaeb\r\nb.gaeb\r\n"},
      {"<bR><Br>", "<br>", "\r\n", "\r\n\r\n"},
      {"     ", "  ", " ", "   "},
      {"1...2", "..", ".", "1..2"},
      {"ab", "abc", "x", "ab"},
      {"", "a", "x", ""},
      {"abc", "", "x", "abc"},
      {"\xE4\xC4", "\xE4", "ae", "aeae"},          // ä matches Ä
      {"\xC4\xE4", "x\xE4", "-", "\xC4\xE4"},       // ...and a later byte too
      {"S\xDF\x53S", "\xDF", "ss", "SssSS"},         // ß matches only itself
      {"\xE1" "a", "a", "b", "\xE1" "b"},            // a does not match á
      {"\x8A\x8C\x8E\x9F", "\x9A\x9C\x9E\xFF", "!", "!"},          // Š Œ Ž Ÿ
      {"\x9A\x8C\x9E\x9F", "\x8A\x9C\x8E\xFF", "!", "!"},
      {"\xD7\xF7\xB5", "\xF7", "/", "\xD7/\xB5"},    // × ÷ µ have no partner
      {"\xDE\xFE", "\xFE", "th", "thth"},
      {std::string("a\0b\0", 4), std::string("\0b", 2), "-", std::string("a-\0", 3)},
      {"end<BR", "<br>", "\r\n", "end<BR"},
      {"xAbAbA", "aba", "_", "x_bA"},
      {"short", "o", "a much longer replacement", "sha much longer replacementrt"},
      {"aaaa", "a", "", ""},
  };
  for (const auto& c : cases) {
    // ReplaceAllText edits a copy, so FastReplaceText still gets the original text.
    std::string text = c.text;
    support::ReplaceAllText(text, c.search, c.replacement);
    EXPECT_EQ(text, c.expected) << testing::PrintToString(c.text) << " / "
                                << testing::PrintToString(c.search);
    EXPECT_EQ(support::FastReplaceText(c.text, c.search, c.replacement), c.expected);
  }
}

// The straightforward reading of the rule, to hold the fast scanner against.
std::string ReferenceReplace(const std::string& text, const std::string& search,
                             const std::string& replacement) {
  // fold maps each byte to one upper form. a-z and 224..254 except 247 drop by 32 (ä 228 becomes
  // 196), 154, 156 and 158 drop by 16, and 255 becomes 159. Every other byte stays itself, so 223
  // and 247 match only themselves.
  auto fold = [](unsigned char c) -> unsigned char {
    if ((c >= 'a' && c <= 'z') || (c >= 224 && c <= 254 && c != 247)) return c - 32;
    if (c == 154 || c == 156 || c == 158) return c - 16;
    if (c == 255) return 159;
    return c;
  };
  if (search.empty() || search.size() > text.size()) return text;
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    bool match = i + search.size() <= text.size();
    for (size_t k = 0; match && k < search.size(); ++k)
      match = fold(static_cast<unsigned char>(text[i + k])) ==
              fold(static_cast<unsigned char>(search[k]));
    // After a match the scan jumps past it, so the inserted replacement is never searched again.
    if (match) {
      out += replacement;
      i += search.size();
    } else {
      out += text[i++];
    }
  }
  return out;
}

TEST(FastReplaceText, AgreesWithTheReferenceOnRandomTexts) {
  std::mt19937 rng(20240611);
  // The NUL is appended separately because the 14-byte count stops short of it; the result is 15
  // bytes, letters with case partners among them.
  const std::string alphabet = std::string("aAbB<>rR\xE4\xC4\xDF\xFF\x9F ", 14) + '\0';
  for (int round = 0; round < 3000; ++round) {
    auto make = [&](size_t maxLen) {
      // Lengths run from 0 to maxLen inclusive, so empty searches and searches longer than the
      // text both come up.
      std::string s(rng() % (maxLen + 1), ' ');
      for (char& c : s) c = alphabet[rng() % alphabet.size()];
      return s;
    };
    std::string text = make(60), search = make(4), replacement = make(5);
    const std::string expected = ReferenceReplace(text, search, replacement);
    ASSERT_EQ(support::FastReplaceText(text, search, replacement), expected)
        << testing::PrintToString(text) << " / " << testing::PrintToString(search);
    std::string inPlace = text;
    support::ReplaceAllText(inPlace, search, replacement);
    ASSERT_EQ(inPlace, expected);
    // Starting from leftover contents checks that FastReplaceTextInto overwrites the buffer rather
    // than appending to it.
    std::string reused = make(80);  // a dirty buffer of any size
    support::FastReplaceTextInto(reused, text, search, replacement);
    ASSERT_EQ(reused, expected);
  }
}

TEST(ReplaceAllText, SearchAndReplacementMayPointIntoTheText) {
  std::string text = "ab-AB-ab";
  std::string_view view(text);
  // The views are read as they stood before any change. "ab", "-", "AB", "-" and "ab" become "-",
  // "-", "-", "-", "-", giving five dashes.
  support::ReplaceAllText(text, view.substr(0, 2), view.substr(2, 1));
  EXPECT_EQ(text, "-----");
  text = "xyXY";
  view = text;
  // The pieces go x to xy, y stays, X to xy, Y stays, giving "xyyxyY".
  support::ReplaceAllText(text, view.substr(0, 1), view.substr(0, 2));
  EXPECT_EQ(text, "xyyxyY");
}

TEST(ShortenText, CutsToMaxLengthWithTwoDots) {
  const std::string t25 = "abcdefghijklmnopqrstuvwxy";
  struct Case {
    std::string text;
    int max;
    std::string expected;
  } cases[] = {
      {t25, 20, t25.substr(0, 18) + ".."},
      {t25.substr(0, 20), 20, t25.substr(0, 20)},
      {"abc", 2, ".."},
      {"abc", 1, ".."},
      {"abc", 0, ".."},
      {"abc", -5, ".."},
      {"", 0, ""},
      {"", -1, ".."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(support::ShortenText(c.text, c.max), c.expected) << c.text << " " << c.max;
}

class TextToFloat : public testing::Test {
 protected:
  // Resetting in the destructor stops a separator override from reaching later tests, even after a
  // failed assertion.
  ~TextToFloat() override { platform::OverrideDecimalSeparator(0); }
};

TEST_F(TextToFloat, FollowsTheDecimalSeparator) {
  struct Case {
    char separator;
    std::string text;
    long double expected;
  } cases[] = {
      {',', "19,00", 19},         {',', "19.00", 0},       {',', "", 0},
      {',', "abc", 0},            {',', "1.000,5", 0},     {',', "  -2,5  ", -2.5L},
      {',', "+3", 3},             {',', "1,5E2", 150},     {',', "1,5e-1", 0.15L},
      {',', ",5", 0.5L},          {',', "5,", 5},          {',', ",", 0},
      {',', "1,2,3", 0},          {',', "1E", 0},          {',', "1e+", 0},
      {',', "- 1", 0},            {',', "1 2", 0},         {',', "\t1", 0},
      {',', "1e99999", 0},        {',', "0x10", 0},        {',', "inf", 0},
      {',', "nan", 0},            {',', std::string("1\0", 2), 0},
      {'.', "19.00", 19},         {'.', "19,00", 0},       {'.', "1,000.5", 0},
      {'.', "-0.25", -0.25L},
  };
  for (const auto& c : cases) {
    platform::OverrideDecimalSeparator(c.separator);
    long double got = support::TextToFloatOrZero(c.text);
    EXPECT_NEAR(static_cast<double>(got), static_cast<double>(c.expected), 1e-12)
        << c.separator << " " << testing::PrintToString(c.text);
  }
}

TEST_F(TextToFloat, HugeInputGivesAValueOrZero) {
  platform::OverrideDecimalSeparator(',');
  // A million leading zeros still give 7, so length alone does not fail. A million nines overflow
  // and give 0.
  EXPECT_EQ(support::TextToFloatOrZero(std::string(1 << 20, '0') + "7"), 7);
  EXPECT_EQ(support::TextToFloatOrZero(std::string(1 << 20, '9')), 0);  // overflow
}

// Plain decimals take a shorter way than from_chars; it must give the very same long double,
// also where the x87 rounding mode or a runtime's long double could differ (Windows).
TEST_F(TextToFloat, PlainDecimalsAreExactlyWhatFromCharsGives) {
  platform::OverrideDecimalSeparator(',');
  std::mt19937_64 random(27);
  for (int round = 0; round < 200000; ++round) {
    // Each round makes 1 to 20 digits, with a minus sign in about a quarter of the rounds. A
    // separator goes before digit `point`, and none when point is 0. The reference text gets '.'
    // in its place, for from_chars.
    const int digits = 1 + static_cast<int>(random() % 20);
    std::string text, reference;
    if (random() % 4 == 0) text = reference = "-";
    const int point = static_cast<int>(random() % (digits + 1));
    for (int d = 0; d < digits; ++d) {
      if (d == point && d > 0) text += ',', reference += '.';
      // When d is 0 and the draw is non-zero, the first digit is 1-9, which happens in about two
      // rounds of three. Otherwise it is drawn from 0-9, so leading zeros also occur.
      const char c = static_cast<char>('0' + (d == 0 && random() % 3 ? 1 + random() % 9 : random() % 10));
      text += c, reference += c;
    }
    long double expected = 0;
    const char* first = reference.data() + (reference[0] == '-');
    std::from_chars(first, reference.data() + reference.size(), expected);
    if (reference[0] == '-') expected = -expected;
    const long double got = support::TextToFloatOrZero(text);
    // Exact equality plus signbit, so that "-0,0" must yield negative zero just as the negated
    // reference does.
    ASSERT_TRUE(got == expected && std::signbit(got) == std::signbit(expected))
        << text << ": " << static_cast<double>(got) << " against " << static_cast<double>(expected);
  }
}

TEST(Lines, SplitKeepsNulBytesAndTrimDropsControlBytes) {
  // SplitLines keeps a NUL inside a line, while LoadLinesWithRetry stops at one.
  EXPECT_EQ(support::SplitLines(std::string("a\0b\r\nc", 6)),
            (std::vector<std::string>{std::string("a\0b", 3), "c"}));
  EXPECT_EQ(support::SplitLines("\n\r\n\r"), (std::vector<std::string>{"", "", ""}));
  // Trim removes control bytes, blanks and NUL from both ends only; the blank between x and y
  // stays.
  EXPECT_EQ(support::Trim(std::string("\t\x01 x y \r\n\0", 11)), "x y");
  EXPECT_EQ(support::Trim("\xA0x\xA0"), "\xA0x\xA0");  // above the blank: kept
  EXPECT_EQ(support::Trim("   "), "");
}

TEST(Lines, EveryMixOfLineEnds) {
  using L = std::vector<std::string>;
  // A CR followed straight away by LF is one line end, but LF then CR is two, so "a\n\rb" gives a,
  // "", b. A final line end adds no empty line.
  const struct {
    const char* text;
    L lines;
  } cases[] = {
      {"", {}},
      {"x", {"x"}},
      {"\r\n", {""}},
      {"a\rb\nc\r\nd", {"a", "b", "c", "d"}},
      {"a\r\rb", {"a", "", "b"}},
      {"a\n\nb\r", {"a", "", "b"}},
      {"a\n\rb\r\n\r\nc", {"a", "", "b", "", "c"}},
      {"long line one\nx\ry\r\nlast", {"long line one", "x", "y", "last"}},
      {"a\r\n\nb\r\r\nc", {"a", "", "b", "", "c"}},
  };
  for (const auto& c : cases) EXPECT_EQ(support::SplitLines(c.text), c.lines) << c.text;
}

// Lines longer than the scan's block, breaks at every offset within and across blocks.
TEST(Lines, LongAndShortLinesAgreeWithACharacterByCharacterSplit) {
  std::mt19937 random(50);
  const char alphabet[] = {'x', 'x', 'x', 'x', '\r', '\n', '\0', '\xE4'};
  for (int round = 0; round < 3000; ++round) {
    std::string text(random() % 100, ' ');
    const int breaks = 1 + static_cast<int>(random() % 40);  // one in `breaks` is a line end
    for (char& c : text)
      c = random() % breaks == 0 ? alphabet[4 + random() % 2] : alphabet[random() % 8 % 4 == 0 ? 6 + random() % 2 : 0];
    std::vector<std::string> expected;
    std::string line;
    // A CRLF pair counts as one line end and any other CR or LF as one. Text after the last end
    // becomes a final line, and nothing is added when that text is empty.
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '\r' && text[i] != '\n') {
        line += text[i];
        continue;
      }
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      expected.push_back(line);
      line.clear();
    }
    if (!line.empty()) expected.push_back(line);
    ASSERT_EQ(support::SplitLines(text), expected) << testing::PrintToString(text);
  }
}

TEST(FreeAndClear, ReferenceIsEmptyBeforeTheObjectGoes) {
  struct Probe {
    std::unique_ptr<Probe>* owner;
    bool* sawEmpty;
    // The destructor records whether its owner is already null when it runs, which shows
    // FreeAndClear clears the reference before the object is destroyed.
    ~Probe() { *sawEmpty = (*owner == nullptr); }
  };
  std::unique_ptr<Probe> ref;
  bool sawEmpty = false;
  ref = std::make_unique<Probe>(Probe{&ref, &sawEmpty});
  support::FreeAndClear(ref);
  EXPECT_EQ(ref, nullptr);
  EXPECT_TRUE(sawEmpty);
  support::FreeAndClear(ref);  // a null reference is fine
}

// The word-at-a-time scans must find the first hit wherever it falls relative to the eight-byte
// steps, and must not take a byte with the high bit set for its ASCII counterpart.
TEST(ByteScans, FirstHitAtEveryPlaceOfAWord) {
  // Sizes up to 25 cover three eight-byte steps and every tail. The second hit planted right after
  // the first must be ignored, a '[' with the high bit set must be neither found nor counted as
  // ASCII, and 0x7F counts as ASCII.
  for (size_t size = 0; size <= 25; ++size) {
    const std::string plain(size, 'x');
    EXPECT_EQ(support::FindEitherByte(plain.data(), plain.data() + size, '[', ']'), plain.data() + size);
    EXPECT_EQ(support::AsciiPrefixLength(plain), size);
    for (size_t at = 0; at < size; ++at) {
      for (const char hit : {'[', ']'}) {
        std::string text = plain;
        text[at] = hit;
        if (at + 1 < size) text[at + 1] = hit == '[' ? ']' : '[';  // a later hit does not count
        EXPECT_EQ(support::FindEitherByte(text.data(), text.data() + size, '[', ']') - text.data(),
                  static_cast<std::ptrdiff_t>(at))
            << size << " " << at << " " << hit;
      }
      std::string high = plain;
      high[at] = static_cast<char>('[' | 0x80);
      EXPECT_EQ(support::FindEitherByte(high.data(), high.data() + size, '[', ']'), high.data() + size);
      EXPECT_EQ(support::AsciiPrefixLength(high), at) << size << " " << at;
      high[at] = '\x7F';  // the last ASCII byte
      EXPECT_EQ(support::AsciiPrefixLength(high), size);
    }
  }
  // The scan starts where it is told, not at a word boundary of the text.
  const std::string lines = "abc\r\ndefghijklmnop\nq";
  // The scan starts at 'd' (offset 5), past the CRLF, and "defghijklmnop" fills offsets 5 to 17,
  // so the first line end is the LF at 18.
  EXPECT_EQ(support::FindEitherByte(lines.data() + 5, lines.data() + lines.size(), '\r', '\n') -
                lines.data(),
            18);
  EXPECT_EQ(support::AsciiPrefixLength(std::string_view("abc\xC3\xA4").substr(1)), 2u);
}

}  // namespace
