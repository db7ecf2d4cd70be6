// Small text helpers shared by the GAEB readers.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace import {

// The number with the pattern "00.00": at least two integer digits, exactly two decimals
// (rounded half away from zero), the system's decimal separator.
std::string FormatTwoDecimals(double value);

// Removes trailing, then leading bytes up to the blank (blanks, tabs, line ends and other
// control bytes) from the text's part at from on, in place; what stands before from stays.
// Cheap when the text was trimmed before something was appended to it: only the new tail is
// looked at.
void TrimInPlace(std::string& text, size_t from = 0);

// Where a text that the flattening changes starts; a text without it is plain.
inline constexpr std::string_view kRtfMarker = "{\\rtf1";

// Whether a text is flattened: only one that holds the marker changes, so only such a text is
// copied. The tagged reader looks for the marker itself where it must search only part of a
// text (a growing header text) or only asks whether a line holds it (RtfBlank). Flattened
// gives the plain text, in scratch where it had to be made.
inline bool HoldsRtf(std::string_view text) {
  return text.find(kRtfMarker) != std::string_view::npos;
}
std::string_view Flattened(std::string_view text, std::string& scratch);
void FlattenInPlace(std::string& text);


// Whether an alternative's serial number within its group marks an alternative: a number other
// than 0 (0 is the group's base position). A value that is no number marks nothing.
bool IsAlternativeSerial(std::string_view value);

// The columns from..to (1-based, inclusive) of a line; shorter or empty when the line is.
inline std::string_view Columns(std::string_view line, size_t from, size_t to) {
  if (line.size() < from) return {};
  return line.substr(from - 1, to - from + 1);
}

}  // namespace import
