// Small text helpers shared by the GAEB readers.
#pragma once

#include <string>
#include <string_view>

namespace import {

// The number with the pattern "00.00": at least two integer digits, exactly two decimals
// (rounded half away from zero), the system's decimal separator.
std::string FormatTwoDecimals(double value);

// Removes trailing, then leading bytes up to the blank, in place. Cheap when the text was
// trimmed before something was appended to it: only the new tail is looked at.
void TrimInPlace(std::string& text);

// An ordinal number from its pieces, as every reader writes it: each piece trimmed of blanks,
// empty pieces left out, the rest joined by points.
class TOZPieces {
 public:
  void Add(std::string_view piece);
  // singlePoint: a number of one piece ends in a point, as the tagged "[OZ]01" gives "01.".
  std::string Joined(bool singlePoint) &&;

 private:
  std::string text_;
  int count_ = 0;
};

// The columns from..to (1-based, inclusive) of a line; shorter or empty when the line is.
inline std::string_view Columns(std::string_view line, size_t from, size_t to) {
  if (line.size() < from) return {};
  return line.substr(from - 1, to - from + 1);
}

}  // namespace import
