/*
 * Line operations for the tagged text form: finding markers without regard to letter case, cutting
 * a line's value out of its bracketed keys, reading an ordinal number and a level length, and
 * adding a description line. The marker searches share one comparison that folds only A to Z, so a
 * marker written "#BEGIN[position]" matches "#begin[Position]". AppendStripped does the value
 * cutting and StripTags and AddDescLine build on it, appending in place so a growing text is not
 * copied.
 */
#include "import/tagged_text.h"

#include <algorithm>
#include <cstring>

#include "import/text_tools.h"
#include "support/support.h"

namespace import {
namespace {

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Compares b.size() bytes starting at a; the caller must see that a has that many, as the length
// checks of ContainsMarker, MarkerAt and FindMarker do.
bool EqualFolded(const char* a, std::string_view b) {
  for (size_t i = 0; i < b.size(); ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

}  // namespace

bool ContainsMarker(std::string_view line, std::string_view marker) {
  // An empty marker is found in any line, even an empty one.
  if (marker.empty()) return true;
  if (line.size() < marker.size()) return false;
  // Anchor the search on the marker's "#" or "[" (else its first non-letter), so the scan
  // runs through memchr.
  size_t k = marker.find_first_of("#[");
  // Example: "Laenge" holds no "#" or "["; being all letters it leaves k at its size, reset to 0
  // so its first letter anchors.
  if (k == std::string_view::npos) {
    k = 0;
    while (k < marker.size() && ((marker[k] >= 'a' && marker[k] <= 'z') ||
                                 (marker[k] >= 'A' && marker[k] <= 'Z')))
      ++k;
    if (k == marker.size()) k = 0;
  }
  const char anchor = marker[k];
  const char* data = line.data();
  // Example: a 5-byte marker anchored at k = 1 in a 12-byte line has starts 0 to 7, so its anchor
  // can stand at 1 to 8; memchr is given exactly that stretch, so EqualFolded never reads past the
  // line and at - k never goes below 0.
  const size_t last = line.size() - marker.size();  // last possible start
  size_t from = k;
  while (from <= last + k) {
    const void* hit = std::memchr(data + from, anchor, last + k - from + 1);
    if (hit == nullptr) return false;
    const size_t at = static_cast<const char*>(hit) - data;
    if (EqualFolded(data + at - k, marker)) return true;
    from = at + 1;
  }
  return false;
}

bool MarkerAt(std::string_view line, size_t at, std::string_view marker) {
  // Written as size minus at, the check cannot wrap around for a large at.
  return at <= line.size() && marker.size() <= line.size() - at &&
         EqualFolded(line.data() + at, marker);
}

void AppendStripped(std::string& target, std::string_view Line, bool DoTrim) {
  // Only the part appended from here on is searched for "#" and trimmed; what target held before
  // stays.
  const size_t start = target.size();
  // Runs outside brackets go in whole; a "[" inside a bracketed part changes nothing, so the
  // part ends at the next "]".
  const char* p = Line.data();
  const char* const end = p + Line.size();
  while (p < end) {
    const char* run = p;
    p = support::FindEitherByte(p, end, '[', ']');
    target.append(run, static_cast<size_t>(p - run));
    if (p == end) break;
    // A "]" outside brackets is dropped and the run goes on; a "[" skips to its "]". Example:
    // "[OZ]01.02[end]" appends "01.02".
    if (*p++ == ']') continue;
    const void* close = std::memchr(p, ']', static_cast<size_t>(end - p));
    // A "[" without a following "]" drops the rest of the line.
    if (close == nullptr) break;
    p = static_cast<const char*>(close) + 1;
  }
  // Example: "#begin[Position]" first leaves "#begin" once the bracket is cut; removing the word
  // then leaves nothing.
  if (target.find('#', start) != std::string::npos) {
    std::string tail = target.substr(start);
    support::ReplaceAllText(tail, "#begin", "");
    support::ReplaceAllText(tail, "#end", "");
    target.replace(start, std::string::npos, tail);
  }
  if (DoTrim) TrimInPlace(target, start);
}

std::string StripTags(std::string_view Line, bool DoTrim) {
  std::string out;
  AppendStripped(out, Line, DoTrim);
  return out;
}

size_t FindMarker(std::string_view line, std::string_view marker, size_t from) {
  // An empty marker stands at from itself, or nowhere when from is past the line's end.
  if (marker.empty()) return from <= line.size() ? from : std::string_view::npos;
  // The first byte is compared before EqualFolded so most starts are passed cheaply; the size test
  // keeps every compared start within the line.
  for (size_t at = from; at < line.size() && marker.size() <= line.size() - at; ++at)
    if (FoldAscii(line[at]) == FoldAscii(marker[0]) && EqualFolded(line.data() + at, marker))
      return at;
  return std::string_view::npos;
}

std::string_view OZValue(std::string_view line) {
  const size_t key = FindMarker(line, "[OZ]");
  if (key == std::string_view::npos) return {};
  // 4 is the length of "[OZ]". Example: "[OZ] 01.0010 [end]" gives " 01.0010 ", untrimmed.
  const size_t from = key + 4;
  const size_t end = FindMarker(line, "[end]", from);
  return line.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from);
}

size_t LevelLength(std::string_view value) {
  value = support::TrimView(value);
  if (value.empty()) return 0;
  size_t n = 0;
  for (const char c : value) {
    if (c < '0' || c > '9') return 0;
    // Guards the multiply-and-add against wrapping: a value past size_t's range gives 0, as a
    // non-digit does.
    if (n > (static_cast<size_t>(-1) - 9) / 10) return 0;  // no length that long is meant
    n = n * 10 + static_cast<size_t>(c - '0');
  }
  return n;
}

std::string_view RtfBlank(std::string_view Line) {
  // The marker counts wherever it stands in the line, not only at its start.
  return Line.find(kRtfMarker) != std::string_view::npos ? std::string_view() : " ";
}

void AddDescLine(std::string& Target, std::string_view Line) {
  // A line holding the RTF marker is appended with no blank before it, so its text follows right
  // after what the target already holds; any other line is set off by one blank.
  Target += RtfBlank(Line);
  AppendStripped(Target, Line, true);
}

}  // namespace import
