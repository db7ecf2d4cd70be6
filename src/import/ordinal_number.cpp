/*
 * Joins ordinal-number pieces with points: the cutters split a raw number by level lengths, and
 * TOZPieces appends each non-empty piece, counting them so that Joined can end a one-piece number
 * in a point.
 */
#include "import/ordinal_number.h"

#include <algorithm>

#include "support/support.h"

namespace import {

void TOZPieces::Add(std::string_view piece) { AddAsIs(support::TrimView(piece)); }

void TOZPieces::AddAsIs(std::string_view piece) {
  if (piece.empty()) return;
  // The post-increment puts a point before every piece but the first, so no separator leads or
  // trails.
  if (count_++ > 0) text_ += '.';
  text_ += piece;
}

std::string TOZPieces::Joined(bool singlePoint) && {
  if (singlePoint && count_ == 1) text_ += '.';
  return std::move(text_);
}

std::vector<std::string_view> CutByLengths(std::string_view value,
                                           const std::vector<size_t>& lengths, bool rest) {
  std::vector<std::string_view> pieces;
  ForEachCut(value, lengths, rest, [&](std::string_view piece) { pieces.push_back(piece); });
  return pieces;
}

std::string FormatTaggedOZ(std::string_view Text) {
  const std::string_view t = support::TrimView(Text);
  if (t.empty() || t.size() > 100) return std::string(t);
  TOZPieces pieces;
  for (const std::string_view piece : CutByLengths(t, {2, 2}, true)) pieces.AddAsIs(piece);
  return std::move(pieces).Joined(true);
}

std::string FormatLevelOZ(std::string_view value, const std::vector<size_t>& levels) {
  TOZPieces pieces;
  // Pieces are trimmed, so a level that holds only blanks drops out entirely instead of leaving an
  // empty piece.
  for (const std::string_view piece : CutByLengths(value, levels, true)) pieces.Add(piece);
  return std::move(pieces).Joined(true);
}

std::string JoinOZPieces(const std::vector<std::pair<std::string, int>>& pieces) {
  TOZPieces joined;
  for (const auto& [piece, length] : pieces) {
    // Piece "5" with length 3 becomes "005"; a piece already as long as its length or longer is
    // added unchanged.
    if (length > 0 && !piece.empty() && piece.size() < static_cast<size_t>(length))
      joined.Add(std::string(static_cast<size_t>(length) - piece.size(), '0') + piece);
    else
      joined.Add(piece);
  }
  return std::move(joined).Joined(true);
}

}  // namespace import
