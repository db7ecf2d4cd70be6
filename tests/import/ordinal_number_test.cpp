// Ordinal numbers as the three readers build them from their pieces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/ordinal_number.h"

namespace import {
namespace {

TEST(OrdinalNumber, CutByLengths) {
  const struct {
    std::string value;
    std::vector<size_t> lengths;
    bool rest;
    std::vector<std::string> pieces;
  } cases[] = {
      {"01020010", {2, 2}, true, {"01", "02", "0010"}},
      {"01020010", {2, 2}, false, {"01", "02"}},
      {"010", {2, 2, 4}, false, {"01", "0"}},
      {"0102", {0, 2}, true, {"", "01", "02"}},
      {"", {2}, true, {}},
  };
  for (const auto& c : cases) {
    const auto pieces = CutByLengths(c.value, c.lengths, c.rest);
    EXPECT_EQ(std::vector<std::string>(pieces.begin(), pieces.end()), c.pieces) << c.value;
  }
}

// The tagged form's numbers without declared levels: 2, 2 and the rest, pieces as they stand.
TEST(OrdinalNumber, TaggedNumbers) {
  const std::string over(101, '1');
  const struct {
    std::string in, out;
  } cases[] = {{"", ""},          {"1", "1."},           {"01", "01."},
               {" 01 ", "01."},   {"010", "01.0"},       {"0102", "01.02"},
               {"01020", "01.02.0"}, {"01 020", "01. 0.20"}, {"01020010", "01.02.0010"}, {std::string(100, '2'), "22.22." + std::string(96, '2')},
               {over, over}};
  for (const auto& c : cases) EXPECT_EQ(FormatTaggedOZ(c.in), c.out) << c.in;
}

// Declared levels: pieces trimmed, empty ones left out, the rest one more piece.
TEST(OrdinalNumber, DeclaredLevels) {
  const struct {
    std::string value;
    std::vector<size_t> levels;
    std::string out;
  } cases[] = {
      {"0102 10", {2, 2, 3}, "01.02.10"}, {" 1  10", {2, 2}, "1.10"}, {"01", {2, 2}, "01."},
      {"0102001099", {2, 2, 4}, "01.02.0010.99"}, {"", {2}, ""}, {"  ", {1, 1}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatLevelOZ(c.value, c.levels), c.out) << c.value;
}

// Bare pieces of the XML form, padded to their levels' lengths.
TEST(OrdinalNumber, PaddedPieces) {
  const struct {
    std::vector<std::pair<std::string, int>> pieces;
    const char* expected;
  } cases[] = {
      {{{"1", 2}}, "01."},
      {{{"1", 2}, {"10", 4}}, "01.0010"},
      {{{"2", 1}, {"1", 1}, {"10", 3}}, "2.1.010"},
      {{{"123", 2}, {"", 2}, {"5", 0}}, "123.5"},
      {{{"", 2}, {"", 4}}, ""},
      {{{"A", 3}}, "00A."},
  };
  for (const auto& c : cases) EXPECT_EQ(JoinOZPieces(c.pieces), c.expected);
}

}  // namespace
}  // namespace import
