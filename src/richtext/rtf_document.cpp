#include "richtext/rtf_document.h"

#include <algorithm>
#include <string_view>

#include "richtext/rtf_charset.h"

namespace richtext {

void TRtfItem::SetPosition(TRtfPosition position) {
  switch (position) {
    case rpContinue: SetContinuesLine(); break;
    case rpNewLine: SetSoftBreak(); break;
    case rpNewParagraph: flags = 0; break;
  }
}

void TRtfTable::BuildGrid() {
  std::vector<int32_t> edges;
  for (const TRtfRow& row : rows)
    for (const TRtfCell& cell : row.cells)
      if (cell.bounded) edges.push_back(cell.boundary);
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  columns = edges.size();
  for (TRtfRow& row : rows) {
    size_t next = 0;
    for (TRtfCell& cell : row.cells) {
      cell.column = next;
      size_t last = next;
      // An edge left of the previous cell's (out of order) still gives the cell a column.
      if (cell.bounded) {
        const auto at = std::lower_bound(edges.begin(), edges.end(), cell.boundary);
        last = std::max(last, static_cast<size_t>(at - edges.begin()));
      }
      next = last + 1;
    }
    columns = std::max(columns, next);
  }
}

size_t TRtfTable::CellCount() const {
  size_t cells = 0;
  for (const TRtfRow& row : rows) cells += row.cells.size();
  return cells;
}

TTextStyleTable::TTextStyleTable() {
  std::fill(std::begin(index_), std::end(index_), uint16_t{0});
  styles_.push_back(TTextStyle{});
  index_[1 * 2] = 1;
}

uint16_t TTextStyleTable::Find(uint8_t charset, bool unicode) {
  uint16_t& slot = index_[charset * 2 + (unicode ? 1 : 0)];
  if (slot == 0) {
    styles_.push_back(TTextStyle{charset, unicode});
    slot = static_cast<uint16_t>(styles_.size());
  }
  return static_cast<uint16_t>(slot - 1);
}

namespace {

class TextWriter {
 public:
  TextWriter(const TRtfDocument& document, const TTextStyleTable& styles, unsigned defaultCodePage)
      : document_(document), styles_(styles), defaultCodePage_(defaultCodePage) {}

  void List(const TRtfItemList& items, bool inCell, std::string& out) {
    for (size_t i = 0; i < items.size(); ++i) {
      if (i > 0 && !items[i].ContinuesLine()) out += "\r\n";
      Item(items[i], inCell, out);
    }
  }

 private:
  void Item(const TRtfItem& item, bool inCell, std::string& out) {
    switch (item.kind) {
      case TRtfItemKind::kText: {
        std::string_view bytes(document_.arena.data() + item.offset, item.length);
        const TTextStyle& style = styles_[item.style];
        if (!style.Unicode) {
          out += bytes;
        } else {
          // Cells take the default code page, the rest the code page of the run's font.
          unsigned codePage =
              inCell ? defaultCodePage_ : CharsetCodePage(style.Charset, defaultCodePage_);
          unicode_.Append(codePage, bytes, out);
        }
        break;
      }
      case TRtfItemKind::kTab: out += '\t'; break;
      case TRtfItemKind::kTable: Table(*document_.tables[item.offset], out); break;
      case TRtfItemKind::kNoteReference: out += document_.notes[item.offset].label; break;
      case TRtfItemKind::kSequence:
        out.append(document_.arena.data() + item.offset, item.length);
        break;
      default: break;
    }
  }

  // Rows of very different widths are not padded to the full grid when padding would cost
  // more than the cells and rows themselves: a row then holds only its own cells. Each cell
  // and each row took at least a few input bytes, so the text stays within twice the input.
  void Table(const TRtfTable& table, std::string& out) {
    const size_t columns = table.Columns();
    const size_t rows = table.rows.size();
    const size_t cells = table.CellCount();
    const bool pad = rows <= 2 * (cells + rows) / std::max<size_t>(columns, 1);
    for (const TRtfRow& row : table.rows) {
      if (pad) {
        // Every grid column of every row; a cell sits at its first column, the columns it
        // spans and those after the row's last cell stay empty.
        size_t next = 0;
        for (size_t column = 0; column < columns; ++column) {
          if (next < row.cells.size() && row.cells[next].column == column) {
            if (!row.cells[next].covered) List(row.cells[next].items, true, out);
            ++next;
          }
          if (column + 1 < columns) out += "\r\n";
        }
      } else {
        for (size_t cell = 0; cell < row.cells.size(); ++cell) {
          if (!row.cells[cell].covered) List(row.cells[cell].items, true, out);
          if (cell + 1 < row.cells.size()) out += "\r\n";
        }
      }
      out += "\r\n";
    }
  }

  const TRtfDocument& document_;
  const TTextStyleTable& styles_;
  unsigned defaultCodePage_;
  TUnicodeWriter unicode_;
};

}  // namespace

void TRtfDocument::Clear() {
  arena.clear();
  items.clear();
  tables.clear();
  notes.clear();
}

std::string TRtfDocument::Text(const TTextStyleTable& styles, unsigned defaultCodePage) const {
  std::string out;
  out.reserve(arena.size() + 2 * items.size());
  TextWriter(*this, styles, defaultCodePage).List(items, false, out);
  return out;
}

void LoadPlainText(std::string_view data, TRtfDocument& document) {
  if (std::all_of(data.begin(), data.end(), [](char c) { return c == 0; })) return;
  document.arena.assign(data.data(), data.size());
  TRtfPosition position = rpNewParagraph;
  size_t start = 0;
  auto emitText = [&](size_t end) {
    if (end > start || position == rpNewParagraph) {
      TRtfItem item;
      item.offset = start;
      item.length = static_cast<uint32_t>(end - start);
      item.SetPosition(position);
      document.items.push_back(item);
      position = rpContinue;
    }
  };
  const size_t n = data.size();
  size_t i = 0;
  while (i < n) {
    const char c = data[i];
    if (c == '\t') {
      emitText(i);
      TRtfItem tab;
      tab.kind = TRtfItemKind::kTab;
      tab.SetPosition(position);
      document.items.push_back(tab);
      position = rpContinue;
      start = ++i;
    } else if (c == '\r' || c == '\n' || c == '\f') {
      emitText(i);
      ++i;
      if (i < n && ((c == '\r' && data[i] == '\n') || (c == '\n' && data[i] == '\r'))) ++i;
      start = i;
      position = rpNewParagraph;
    } else {
      ++i;
    }
  }
  emitText(n);
}

}  // namespace richtext
