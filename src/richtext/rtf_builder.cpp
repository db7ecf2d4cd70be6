/*
 * Collects the reader's items into the document, sending each to the note-body list, the innermost
 * open table's current cell or the document's item list, as Current decides. Open tables form a
 * stack of table, row and cell being filled; EndCell, EndRow and EndTable move items outward, and
 * a finished table becomes one kTable item. Note references and bodies pair through freeNote_, and
 * Finish closes what is still open and labels the notes with FormatNumber.
 */
#include "richtext/rtf_builder.h"

#include <algorithm>
#include <string>

namespace richtext {

// A note body takes priority over open tables, so items inside a body never land in a cell.
TRtfItemList& TRtfBuilder::Current() {
  if (inBody_) return body_;
  if (!tables_.empty()) return tables_.back().cell.items;
  return document_.items;
}

void TRtfBuilder::Add(TRtfItemKind kind, size_t offset, size_t length, uint16_t style,
                      bool mergeable, TRtfPosition position) {
  TRtfItem item;
  item.kind = kind;
  item.offset = offset;
  item.length = static_cast<uint32_t>(length);
  item.style = style;
  item.SetPosition(position);
  // SetPageBreakAhead replaces the position flags, so an item carrying a page break fails the
  // merge test below and starts a new item.
  if (pageBreak_) {
    item.SetPageBreakAhead();
    pageBreak_ = false;
  }
  TRtfItemList& list = Current();
  // Body items are not kept: body_ is emptied on every add.
  if (inBody_) {
    list.clear();
    return;
  }
  // Only a run at rpContinue without a page break merges. Example: last text run at offset 10,
  // length 5, style 3; a new run at offset 15, length 4, style 3 makes it length 9. The UINT32_MAX
  // test keeps the sum within the 32-bit length.
  if (mergeable && item.flags == TRtfItem::kContinuesLine && !list.empty()) {
    TRtfItem& last = list.back();
    if (last.kind == TRtfItemKind::kText && last.style == style &&
        last.offset + last.length == offset && last.length + length < UINT32_MAX) {
      last.length += static_cast<uint32_t>(length);
      return;
    }
  }
  list.push_back(item);
}

void TRtfBuilder::StartTable() { tables_.emplace_back(); }

void TRtfBuilder::EndCell() {
  OpenTable& open = tables_.back();
  // An empty cell gets an empty text item, because EndRow and EndTable treat a cell as pending
  // only when it has items.
  if (open.cell.items.empty()) open.cell.items.push_back(TRtfItem{});
  open.row.cells.push_back(std::move(open.cell));
  open.cell = TRtfCell{};
}

void TRtfBuilder::EndRow(const TRowDefinition& definition) {
  OpenTable& open = tables_.back();
  if (!open.cell.items.empty()) EndCell();
  // Cells and definition entries pair by position: with 3 cells and 2 boundaries the third cell
  // stays unbounded and BuildGrid gives it one column; extra boundaries are ignored.
  const size_t marked = std::min(open.row.cells.size(), definition.cells.size());
  for (size_t i = 0; i < marked; ++i) {
    TRtfCell& cell = open.row.cells[i];
    cell.boundary = definition.cells[i].boundary;
    cell.bounded = true;
    cell.covered = definition.cells[i].covered;
  }
  open.table->rows.push_back(std::move(open.row));
  open.row = TRtfRow{};
}

void TRtfBuilder::EndTable() {
  // Moved out and popped first so that Current afterwards names the enclosing cell or the document
  // list.
  OpenTable open = std::move(tables_.back());
  tables_.pop_back();
  if (!open.cell.items.empty()) open.row.cells.push_back(std::move(open.cell));
  // A table that never ended a row hands its pending cells' items to the enclosing list, in order.
  if (open.table->rows.empty()) {
    TRtfItemList& target = Current();
    for (TRtfCell& cell : open.row.cells)
      target.insert(target.end(), cell.items.begin(), cell.items.end());
    return;
  }
  if (!open.row.cells.empty()) open.table->rows.push_back(std::move(open.row));
  open.table->BuildGrid();
  // Rows without cells leave zero columns, and such a table is dropped with no item.
  if (open.table->Columns() == 0) return;
  document_.tables.push_back(std::move(open.table));
  Add(TRtfItemKind::kTable, document_.tables.size() - 1, 0, 0, false, rpNewParagraph);
}

void TRtfBuilder::NoteReference(TRtfPosition position) {
  document_.notes.emplace_back();
  freeNote_ = document_.notes.size() - 1;
  Add(TRtfItemKind::kNoteReference, freeNote_, 0, 0, false, position);
}

bool TRtfBuilder::StartNoteBody(TRtfPosition position) {
  const bool created = freeNote_ == SIZE_MAX;
  // The reference is added before inBody_ is set, so it goes into the visible list rather than the
  // body.
  if (created) NoteReference(position);
  bodyNote_ = freeNote_;
  freeNote_ = SIZE_MAX;
  inBody_ = true;
  return created;
}

void TRtfBuilder::MakeEndnote() {
  if (inBody_) document_.notes[bodyNote_].endnote = true;
}

void TRtfBuilder::Finish() {
  // Leaving the body first lets EndTable's Add reach real lists; the loop closes the innermost
  // table first.
  inBody_ = false;
  while (!tables_.empty()) EndTable();
  int64_t footnotes = 0, endnotes = 0;
  // Footnotes and endnotes count separately in document order: footnote, endnote, footnote get 1,
  // i, 2.
  for (TRtfNote& note : document_.notes)
    note.label = note.endnote ? FormatNumber(++endnotes, TNumberFormat::kLowerRoman)
                              : FormatNumber(++footnotes, TNumberFormat::kDecimal);
}

std::string FormatNumber(int64_t value, TNumberFormat format) {
  switch (format) {
    case TNumberFormat::kLowerLetter:
    case TNumberFormat::kUpperLetter:
      // The letter repeats (value-1)/26+1 times: 28 gives "bb", 780 gives thirty z's.
      if (value >= 1 && value <= 780) {
        const char base = format == TNumberFormat::kLowerLetter ? 'a' : 'A';
        return std::string(static_cast<size_t>((value - 1) / 26 + 1),
                           static_cast<char>(base + (value - 1) % 26));
      }
      break;
    case TNumberFormat::kLowerRoman:
    case TNumberFormat::kUpperRoman:
      if (value >= 1 && value <= 3999) {
        static const struct { int value; const char* upper; const char* lower; } kDigits[] = {
            {1000, "M", "m"}, {900, "CM", "cm"}, {500, "D", "d"}, {400, "CD", "cd"},
            {100, "C", "c"},  {90, "XC", "xc"},  {50, "L", "l"},  {40, "XL", "xl"},
            {10, "X", "x"},   {9, "IX", "ix"},   {5, "V", "v"},   {4, "IV", "iv"},
            {1, "I", "i"}};
        std::string out;
        int64_t rest = value;
        // Greedy subtraction, largest pair first: 49 takes XL then IX, giving xlix.
        for (const auto& digit : kDigits)
          for (; rest >= digit.value; rest -= digit.value)
            out += format == TNumberFormat::kUpperRoman ? digit.upper : digit.lower;
        return out;
      }
      break;
    case TNumberFormat::kDecimal: break;
  }
  // Decimal values, and letters or Roman numerals out of range, end here.
  return std::to_string(value);
}

}  // namespace richtext
