#include "import/oz_mask.h"

#include "import/ordinal_number.h"
#include "support/support.h"

namespace import {

void TOZMask::ParseOZMask(std::string_view data) {
  OZMask = data.size() > 29 ? std::string(data.substr(29)) : std::string();
  if (OZMask.empty()) OZMask = "1122PPPPI";
  if (OZMask.size() < 8) OZMask.resize(8, ' ');
  Level1Digits = Level2Digits = PositionDigits = 0;
  for (char c : OZMask) {
    if (c == '1') ++Level1Digits;
    if (c == '2') ++Level2Digits;
    if (c == 'P') ++PositionDigits;
  }
}

std::array<size_t, 3> TOZMask::Lengths() const {
  return {static_cast<size_t>(Level1Digits), static_cast<size_t>(Level2Digits),
          static_cast<size_t>(PositionDigits)};
}

// Every position and price record comes here: the pieces are cut in place, with no lists made.
std::string TOZMask::FormatItemOZ(std::string_view text) const {
  if (OZMask.empty()) return std::string(text);
  TOZPieces pieces;
  ForEachCut(text, Lengths(), false, [&](std::string_view piece) { pieces.Add(piece); });
  return std::move(pieces).Joined(false);
}

// A group's number holds points already where its record had blanks, so the pieces are joined
// as they are and the doubled points mended: "01.02" cut 2/2/4 stays "01.0.2", as it always did.
std::string TOZMask::FormatOZ(std::string_view text) const {
  if (OZMask.empty()) return std::string(text);
  std::string_view pieces[3];
  size_t cut = 0;
  ForEachCut(text, Lengths(), false, [&](std::string_view piece) { pieces[cut++] = piece; });
  std::string result = std::string(pieces[0]) + '.' + std::string(pieces[1]) + '.' +
                       std::string(pieces[2]);
  support::ReplaceAllText(result, "..", ".");
  result = support::Trim(result);
  if (!result.empty() && result.front() == '.') result.erase(0, 1);
  result = support::Trim(result);
  if (!result.empty() && result.back() == '.') result.pop_back();
  return result;
}

}  // namespace import
