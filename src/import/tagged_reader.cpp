#include "import/tagged_reader.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "import/ordinal_number.h"
#include "import/tagged_text.h"
#include "import/text_tools.h"
#include "platform/files.h"
#include "support/support.h"

namespace import {
namespace {

// The lines of a text, by number, as support::ForEachLine cuts them. A line is kept as the
// offset where it starts, four bytes where the text allows, and cut from the text when asked:
// millions of lines would otherwise take a third of the file's size again.
class TLineIndex {
 public:
  explicit TLineIndex(std::string_view text) : text_(text) {
    // A guess from the size, the lines of a bill being short: four bytes a line cost little to
    // copy should the guess fall short, less than a pass counting them.
    const size_t expected = text.size() / 32 + 2;
    const bool narrow = text.size() <= UINT32_MAX;
    narrow ? narrow_.reserve(expected) : wide_.reserve(expected);
    auto add = [&](size_t start) {
      narrow ? narrow_.push_back(static_cast<uint32_t>(start)) : wide_.push_back(start);
    };
    support::ForEachLine(text, [&](std::string_view line) {
      add(static_cast<size_t>(line.data() - text.data()));
      ++count_;
    });
    add(text.size());
  }
  size_t size() const { return count_; }
  std::string_view operator[](size_t i) const {
    const size_t start = Start(i);
    size_t end = Start(i + 1);
    // A line holds no CR or LF, so what the next start leaves of them is this line's end.
    if (end > start && text_[end - 1] == '\n') --end;
    if (end > start && text_[end - 1] == '\r') --end;
    return text_.substr(start, end - start);
  }

 private:
  size_t Start(size_t i) const { return wide_.empty() ? narrow_[i] : wide_[i]; }
  std::string_view text_;
  std::vector<uint32_t> narrow_;
  std::vector<size_t> wide_;
  size_t count_ = 0;
};

// Flattening leaves a text without the RTF marker as it is. A header text is flattened again at
// the end of every block that adds to it, so only the part not yet searched is looked at: many
// small blocks must not cost the whole text each.
void FlattenGrowing(std::string& text, size_t& searched) {
  const size_t from = searched >= kRtfMarker.size() ? searched - (kRtfMarker.size() - 1) : 0;
  if (text.find(kRtfMarker, std::min(from, text.size())) != std::string::npos) {
    FlattenInPlace(text);
    searched = 0;  // the plain text may hold the marker again
  } else {
    searched = text.size();
  }
}

class TTaggedReader {
 public:
  TTaggedReader(TDXFDataStack& stack, std::string_view text, platform::FileBytes* source)
      : Entries(stack), Lines(text), Text(text), Source(source) {}

  void Run(std::vector<std::string>& headerLines);

 private:
  // Every marker and key holds a "[", so an occurrence of one puts its first "[" on a "[" of
  // the line. The few "[" of a line are found once, however many markers are asked for.
  bool Has(size_t i, std::string_view marker) const {
    if (i != BracketLine) FindBrackets(i);
    if (BracketCount > kMaxBrackets) return ContainsMarker(Lines[i], marker);
    const std::string_view line = Lines[i];
    const size_t k = marker.find('[');
    if (k == std::string_view::npos) return ContainsMarker(line, marker);
    for (size_t b = 0; b < BracketCount; ++b) {
      const size_t at = Brackets[b];
      if (at >= k && MarkerAt(line, at - k, marker)) return true;
    }
    return false;
  }
  void FindBrackets(size_t i) const {
    BracketLine = i;
    BracketCount = 0;
    const std::string_view line = Lines[i];
    for (size_t at = line.find('['); at != std::string_view::npos; at = line.find('[', at + 1)) {
      if (BracketCount == kMaxBrackets) {
        BracketCount = kMaxBrackets + 1;  // many: searched the plain way
        return;
      }
      Brackets[BracketCount++] = at;
    }
  }
  bool Last(size_t i) const { return i + 1 >= Lines.size(); }
  void DescToggle(size_t i);
  std::string OZ(size_t i) const;
  void ReadLevels(size_t i);
  size_t InfoBlock(size_t i, std::string_view endMarker, std::string& text, size_t& searched);
  size_t TopDescription(size_t i);
  size_t GroupHeading(size_t i, bool& examineAgain);
  size_t Position(size_t i);
  bool LongTextLine(size_t i);
  void DescStep(std::string& longText, size_t from, size_t to);
  size_t OrderPosition(size_t i);
  size_t Remark(size_t i);
  size_t AdditionalText(size_t i);
  size_t GatherShortText(size_t i, std::string& text);
  size_t Gather(size_t i, std::string& text);

  TDataLineMaker Entries;
  const TLineIndex Lines;
  const std::string_view Text;
  platform::FileBytes* const Source;
  std::string PrjText, VergabeText, DescText;
  std::string AddedHeader;  // additional texts before the first group, one line end after each
  size_t PrjSearched = 0, VergabeSearched = 0;  // prefix known to hold no RTF marker
  static constexpr size_t kMaxBrackets = 8;
  mutable size_t BracketLine = static_cast<size_t>(-1);
  mutable size_t BracketCount = 0;
  mutable size_t Brackets[kMaxBrackets] = {};
  bool DescSeen = false;
  bool GroupSeen = false;
  bool InDesc = false;
  bool InValue = false;    // a description line continues a value up to its "[end]"
  bool KeepValue = false;  // that value is the long text
  bool LevelsRead = false;
  std::vector<size_t> Levels;  // lengths of the levels the bill declares; empty: none declared
};

// A line's marker opens or closes a description section. An opening also ends a value left
// open: values are only read inside a section.
void TTaggedReader::DescToggle(size_t i) {
  if (Has(i, "#begin[Beschreibung]")) {
    InDesc = true;
    InValue = false;
  } else if (Has(i, "#end[Beschreibung]")) {
    InDesc = false;
  }
}

// An ordinal number of a group or position: cut by the declared levels where the file declares
// them, since its blanks stand for digits of a level.
std::string TTaggedReader::OZ(size_t i) const {
  if (Levels.empty()) return FormatTaggedOZ(StripTags(Lines[i], false));
  return FormatLevelOZ(OZValue(Lines[i]), Levels);
}

// The levels of the first LV information, looked at ahead without taking its lines: each
// "LVGlied" in order with its "[Laenge]". One without a usable length leaves the bill without
// declared levels.
void TTaggedReader::ReadLevels(size_t i) {
  LevelsRead = true;
  std::vector<size_t> levels;
  bool inLevel = false, allValid = true;
  size_t length = 0;
  auto close = [&] {
    if (length == 0) allValid = false;
    levels.push_back(length);
    inLevel = false;
  };
  while (!Last(i)) {
    ++i;
    if (Has(i, "#end[LVInfo]") || Has(i, "#begin[LVBereich]") || Has(i, "#begin[Position]")) break;
    if (Has(i, "#begin[LVGlied]")) {
      if (inLevel) close();
      inLevel = true;
      length = 0;
    } else if (Has(i, "#end[LVGlied]")) {
      if (inLevel) close();
    } else if (inLevel && length == 0 && Has(i, "[Laenge]")) {
      length = LevelLength(StripTags(Lines[i], true));
      if (length == 0) allValid = false;
    }
  }
  if (inLevel) close();
  if (allValid) Levels = std::move(levels);
}

// Project and award blocks: every following line's value up to the end marker. Without the
// end marker the rest of the file is taken, unflattened.
size_t TTaggedReader::InfoBlock(size_t i, std::string_view endMarker, std::string& text,
                                size_t& searched) {
  while (!Last(i)) {
    ++i;
    AppendStripped(text, Lines[i], false);
    if (Has(i, endMarker)) {
      FlattenGrowing(text, searched);
      break;
    }
  }
  return i;
}

// The description before the first position. It ends at the first position, or at the first
// group heading, whose line is then read by the group check of the same pass.
size_t TTaggedReader::TopDescription(size_t i) {
  DescSeen = true;
  InDesc = false;
  for (;; ++i) {
    if (!InDesc && !LevelsRead && Has(i, "#begin[LVInfo]")) ReadLevels(i);
    // A remark after the first description section is one of the bill's entries; an
    // additional text here goes to the header.
    if (!InDesc && (Has(i, "#begin[Hinweis]") || Has(i, "#begin[ZusText]"))) {
      i = Has(i, "#begin[Hinweis]") ? Remark(i) : AdditionalText(i);
      if (Last(i)) break;
      continue;
    }
    if (InDesc) AddDescLine(DescText, Lines[i]);
    DescToggle(i);
    if (Has(i, "#begin[Position]") || Has(i, "#begin[LVBereich]") || Last(i)) break;
  }
  FlattenInPlace(DescText);
  return i;
}

// A group heading: its OZ and title stand on the first two lines, whatever their keys. It ends
// at its first position or at the next group heading; that one is examined again.
size_t TTaggedReader::GroupHeading(size_t i, bool& examineAgain) {
  DescSeen = true;
  GroupSeen = true;
  TDataLineStack* entry = Entries.NewDataLine(false);
  InDesc = false;
  int groupLine = 0;
  while (!Last(i)) {
    ++i;
    if (Has(i, "#begin[LVBereich]")) {
      FlattenInPlace(entry->LongText);
      examineAgain = true;
      return i;
    }
    if (groupLine == 0)
      entry->Position = Has(i, "[OZ]") ? OZ(i) : FormatTaggedOZ(StripTags(Lines[i], false));
    if (groupLine == 1) entry->ShortText = StripTags(Lines[i], true);
    if (InDesc) AddDescLine(entry->LongText, Lines[i]);
    DescToggle(i);
    ++groupLine;
    if (Has(i, "#begin[Position]")) break;
  }
  FlattenInPlace(entry->LongText);
  return i;
}

// Whether a line of a position's description belongs to its long text: the lines of its other
// values (short text, standard-text number, bidder's text ...) do not, up to their "[end]".
// Marker lines and lines outside any value do.
bool TTaggedReader::LongTextLine(size_t i) {
  if (Has(i, "#begin[Beschreibung]") || Has(i, "#end[Beschreibung]")) {
    InValue = false;
    return true;
  }
  if (!InValue) {
    const std::string_view line = support::TrimView(Lines[i]);
    if (line.empty() || line[0] != '[') return true;
    const size_t close = line.find(']', 1);
    if (close == std::string_view::npos) return true;
    const std::string_view key = line.substr(0, close + 1);
    auto is = [key](std::string_view name) {
      return key.size() == name.size() && MarkerAt(key, 0, name);
    };
    if (is("[end]")) return true;
    InValue = true;
    KeepValue = is("[Langtext]");
  }
  const bool keep = KeepValue;
  if (Has(i, "[end]")) InValue = false;
  return keep;
}

// The description part of one pass over the lines from..to of a position (to > from when a
// value took several): the last line joins the long text, then its marker opens or closes a
// description section.
void TTaggedReader::DescStep(std::string& longText, size_t from, size_t to) {
  if (InDesc) {
    for (size_t j = from; j < to; ++j) LongTextLine(j);
    if (LongTextLine(to)) AddDescLine(longText, Lines[to]);
  }
  DescToggle(to);
}

size_t TTaggedReader::Position(size_t i) {
  TDataLineStack* entry = Entries.NewDataLine(true);
  InDesc = false;
  while (!Last(i)) {
    const size_t from = ++i;
    if (Has(i, "[EP]")) {
      entry->Price = StripTags(Lines[i], true);
    } else if (Has(i, "[OZ]")) {
      entry->Position = OZ(i);
    } else if (Has(i, "[Menge]")) {
      entry->Quantity = StripTags(Lines[i], true);
    } else if (Has(i, "[ME]")) {
      entry->Unit = StripTags(Lines[i], true);
    } else if (Has(i, "[Kurztext]")) {
      i = GatherShortText(i, entry->ShortText);
    } else if (Has(i, "[KatZuord]")) {
      entry->ShortText = StripTags(Lines[i], true);
    } else if (!InDesc && (Has(i, "[ZZLfdNr]") || Has(i, "[Bedarf]"))) {
      // An alternative (a serial number other than its group's base, 0) or a contingency
      // without total ("E") is priced but not part of the bill's total.
      const std::string value = StripTags(Lines[i], true);
      if (Has(i, "[ZZLfdNr]") ? IsAlternativeSerial(value) : value == "E") entry->TypLine = "-";
    }
    DescStep(entry->LongText, from, i);
    if (Has(i, "#end[Position]")) break;
  }
  FlattenInPlace(entry->LongText);
  return i;
}

// A short text: the key line's value and each further line's value, with no separator, up to
// the line holding "[end]".
size_t TTaggedReader::GatherShortText(size_t i, std::string& text) {
  text = StripTags(Lines[i], true);
  while (!Has(i, "[end]") && !Last(i)) AppendStripped(text, Lines[++i], true);
  return i;
}

// A remark that no group heading takes in: an entry of its own, without a number, its short
// text from "[Kurztext]" and its long text gathered as a position's.
size_t TTaggedReader::Remark(size_t i) {
  TDataLineStack* entry = Entries.NewDataLine(false);
  InDesc = false;
  while (!Last(i)) {
    const size_t from = ++i;
    if (Has(i, "[Kurztext]")) i = GatherShortText(i, entry->ShortText);
    DescStep(entry->LongText, from, i);
    if (Has(i, "#end[Hinweis]")) break;
  }
  InDesc = false;
  FlattenInPlace(entry->LongText);
  return i;
}

// An additional text: its "[Text]" and "[TextRTF]" values in file order, each gathered as
// description lines are, flattened and trimmed, joined by CR LF. Before the first group it
// belongs to the header, after it it is an entry of its own; one without any text adds
// nothing. It holds no other entries, so it is pushed once read.
size_t TTaggedReader::AdditionalText(size_t i) {
  std::string text, value;
  bool first = true;
  while (!Last(i)) {
    ++i;
    if (Has(i, "#end[ZusText]")) break;
    if (!Has(i, "[Text]") && !Has(i, "[TextRTF]")) continue;
    value.clear();
    for (;;) {
      AddDescLine(value, Lines[i]);
      if (Has(i, "[end]") || Last(i) || Has(i + 1, "#end[ZusText]")) break;
      ++i;
    }
    FlattenInPlace(value);
    if (!first) text += "\r\n";
    text += support::TrimView(value);
    first = false;
  }
  if (text.empty()) return i;
  if (GroupSeen) {
    Entries.NewDataLine(false)->LongText = std::move(text);
  } else {
    AddedHeader += text;
    AddedHeader += "\r\n";
  }
  return i;
}

// The value of a multi-line key: the key line's value, then each further line's value after
// one blank, up to the line holding "[end]" (the key line itself may hold it).
size_t TTaggedReader::Gather(size_t i, std::string& text) {
  text = StripTags(Lines[i], true);
  while (!Has(i, "[end]") && !Last(i)) {
    ++i;
    text += ' ';
    AppendStripped(text, Lines[i], true);
  }
  return i;
}

size_t TTaggedReader::OrderPosition(size_t i) {
  TDataLineStack* entry = Entries.NewDataLine(true);
  while (!Last(i)) {
    ++i;
    if (Has(i, "[EP]")) {
      entry->Price = StripTags(Lines[i], true);
    } else if (Has(i, "[POSKENNZ]")) {
      if (StripTags(Lines[i], true) == "A") entry->TypLine = "-";
    } else if (Has(i, "[ME]")) {
      entry->Unit = StripTags(Lines[i], true);
    } else if (Has(i, "[OZ]")) {
      entry->Position = StripTags(Lines[i], false);
    } else if (Has(i, "[LIEFKENNZ]")) {
    } else if (Has(i, "[ARTNR]")) {
      entry->Number = StripTags(Lines[i], true);
    } else if (Has(i, "[ARTMENGE]")) {
      entry->Quantity = StripTags(Lines[i], true);
    } else if (Has(i, "[ST]")) {
      entry->Unit = StripTags(Lines[i], true);
    } else if (Has(i, "[PRBRUTTO]")) {
    } else if (Has(i, "[PRNETTO]")) {
      entry->Price = StripTags(Lines[i], true);
    } else if (Has(i, "[PRBASIS]")) {
    } else if (Has(i, "[ARTKURZTEXT]")) {
      i = Gather(i, entry->ShortText);
    } else if (Has(i, "[ARTHINWEIS]")) {
      i = Gather(i, entry->LongText);
    } else if (Has(i, " #end[BESTPOSITION]")) {
      break;
    }
  }
  FlattenInPlace(entry->LongText);
  return i;
}

void TTaggedReader::Run(std::vector<std::string>& headerLines) {
  for (size_t i = 0; i < Lines.size();) {
    if (Source) Source->Passed(static_cast<size_t>(Lines[i].data() - Text.data()));
    bool examineAgain = false;
    if (Has(i, "#begin[PrjInfo]")) i = InfoBlock(i, "#end[PrjInfo]", PrjText, PrjSearched);
    if (Has(i, "#begin[Vergabe]"))
      i = InfoBlock(i, "#end[VergabeInfo]", VergabeText, VergabeSearched);
    if (!LevelsRead && Has(i, "#begin[LVInfo]")) ReadLevels(i);
    if (!DescSeen && Has(i, "#begin[Beschreibung]")) i = TopDescription(i);
    if (Has(i, "#begin[LVBereich]")) i = GroupHeading(i, examineAgain);
    if (!examineAgain) {
      if (Has(i, "#begin[Position]")) i = Position(i);
      if (Has(i, " #begin[BESTPOSITION]")) i = OrderPosition(i);
      if (DescSeen && Has(i, "#begin[Hinweis]")) i = Remark(i);
      if (Has(i, "#begin[ZusText]")) i = AdditionalText(i);
      ++i;
    }
  }
  headerLines = support::SplitLines(PrjText + VergabeText + DescText);
  for (auto& line : support::SplitLines(AddedHeader)) headerLines.push_back(std::move(line));
}

}  // namespace

void CollectTaggedGAEB(TDXFDataStack& Stack, std::string_view text,
                       std::vector<std::string>& HeaderLines, platform::FileBytes* source) {
  TTaggedReader(Stack, text, source).Run(HeaderLines);
}

}  // namespace import
