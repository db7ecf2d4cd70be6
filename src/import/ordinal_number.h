// Ordinal numbers (OZ) as every reader writes them: a number cut into pieces by the lengths of
// the bill's levels, each piece trimmed of blanks (or right-aligned with zeros where the file
// gives it bare), empty pieces left out, the rest joined by points. The readers keep only where
// their pieces come from.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace import {

// An ordinal number from its pieces.
class TOZPieces {
 public:
  // Trimmed of blanks; an empty piece is left out.
  void Add(std::string_view piece);
  // As it stands: the tagged form's short numbers keep what they hold.
  void AddAsIs(std::string_view piece);
  // singlePoint: a number of one piece ends in a point, as the tagged "[OZ]01" gives "01.".
  std::string Joined(bool singlePoint) &&;

 private:
  std::string text_;
  int count_ = 0;
};

// The value cut by the lengths in order (a piece is shorter where the value ends); with rest,
// what is left after the last length is one more piece. Each piece goes to f as it is cut.
template <class F>
void ForEachCut(std::string_view value, std::span<const size_t> lengths, bool rest, F&& f) {
  size_t at = 0;
  for (const size_t length : lengths) {
    if (at >= value.size()) break;
    const size_t take = std::min(length, value.size() - at);
    f(value.substr(at, take));
    at += take;
  }
  if (rest && at < value.size()) f(value.substr(at));
}

// The same pieces as a list.
std::vector<std::string_view> CutByLengths(std::string_view value,
                                           const std::vector<size_t>& lengths, bool rest);

// "01" -> "01.", "0102" -> "01.02", "01020010" -> "01.02.0010"; empty or over 100 unchanged.
std::string FormatTaggedOZ(std::string_view Text);

// A number cut by the level lengths a bill declares, what is left being one more piece; a
// single piece keeps a trailing "." as FormatTaggedOZ gives it ("01.").
std::string FormatLevelOZ(std::string_view value, const std::vector<size_t>& levels);

// The pieces of an ordinal number, each right-aligned with zeros in its level's length
// (0 or less: as it is), empty ones left out, joined by points; one piece ends in a point.
std::string JoinOZPieces(const std::vector<std::pair<std::string, int>>& pieces);

}  // namespace import
