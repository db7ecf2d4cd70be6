// Line operations of the tagged GAEB text form.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace import {

// True when the line holds the marker, the letters a to z compared without regard to case.
bool ContainsMarker(std::string_view line, std::string_view marker);
// Whether the marker stands in the line at that position, by the same comparison.
bool MarkerAt(std::string_view line, size_t at, std::string_view marker);

// The value of a line: bracketed parts and "#begin"/"#end" removed, optionally trimmed.
std::string StripTags(std::string_view Line, bool DoTrim);
// Appends StripTags(Line, DoTrim) to target.
void AppendStripped(std::string& target, std::string_view Line, bool DoTrim);

// Where the marker first stands in the line at or after from, by the same comparison as
// ContainsMarker; npos when nowhere.
size_t FindMarker(std::string_view line, std::string_view marker, size_t from = 0);
// The text after the line's "[OZ]" up to its "[end]" (or the line's end); empty without "[OZ]".
std::string_view OZValue(std::string_view line);
// The length a level of the bill declares: its value as a positive integer, else 0.
size_t LevelLength(std::string_view value);

// "" for a line that starts an RTF document, " " otherwise.
std::string_view RtfBlank(std::string_view Line);

// Target += RtfBlank(Line) + StripTags(Line, trimmed).
void AddDescLine(std::string& Target, std::string_view Line);

}  // namespace import
