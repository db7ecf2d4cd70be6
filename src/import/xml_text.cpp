#include "import/xml_text.h"

#include <algorithm>

#include "support/support.h"

namespace import::xml {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
bool IsBlankOrLineEnd(char c) { return IsBlank(c) || IsLineEnd(c); }

// Every run of line ends, with the blanks around it, becomes one blank.
void AppendCollapsed(std::string& out, std::string_view text) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    const size_t lineEnd = static_cast<size_t>(
        support::FindEitherByte(text.data() + i, text.data() + n, '\r', '\n') - text.data());
    if (lineEnd == n) {
      out.append(text.substr(i));
      return;
    }
    size_t cut = lineEnd;
    while (cut > i && IsBlank(text[cut - 1])) --cut;
    out.append(text.substr(i, cut - i));
    // Blanks before the line end may have come from the text before this piece.
    while (!out.empty() && cut == i && IsBlank(out.back())) out.pop_back();
    size_t next = lineEnd;
    while (next < n && IsBlankOrLineEnd(text[next])) ++next;
    out += ' ';
    i = next;
  }
}

std::string_view TrimBlanksAndLineEnds(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && IsBlankOrLineEnd(text[b])) ++b;
  while (e > b && IsBlankOrLineEnd(text[e - 1])) --e;
  return text.substr(b, e - b);
}

// A complement meets the text before it, and its parts meet each other, as words; closing
// punctuation needs no blank.
bool NeedsBlank(std::string_view left, std::string_view right) {
  constexpr std::string_view kCloses = ".,;:!?)]}";
  return !left.empty() && !right.empty() && !IsBlankOrLineEnd(left.back()) &&
         !IsBlankOrLineEnd(right.front()) &&
         kCloses.find(right.front()) == std::string_view::npos;
}

}  // namespace

std::string SimpleValue(std::string_view raw) {
  std::string out;
  AppendCollapsed(out, raw);
  return std::string(TrimBlanksAndLineEnds(out));
}

void FlatText::Begin(bool detail) {
  detail_ = detail;
  boxes_.assign(1, Box{});
  tables_.clear();
  open_.clear();
  skip_ = 0;
  complement_ = 0;
  joinPending_ = false;
}

void FlatText::Start(Id id) {
  if (skip_ > 0 || id == Id::Image ||
      (detail_ && open_.empty() && id != Id::Text && id != Id::TextComplement)) {
    ++skip_;
    return;
  }
  const Id parent = open_.empty() ? Id::Other : open_.back().id;
  Kind kind = Kind::Inline;
  Box& box = boxes_.back();
  // A complement's caption, body and tail are words of their own, as is the complement
  // beside the text before it.
  if (id == Id::TextComplement || parent == Id::TextComplement) joinPending_ = true;
  if (id == Id::TextComplement) {
    ++complement_;
  } else if (id == Id::Br) {
    EnsureParagraph(box);
    box.text += "\r\n";
  } else if (complement_ > 0) {
    // A placeholder's texts stand inline where it stands.
  } else if (id == Id::P) {
    NewBlock(box);
    box.inParagraph = true;
    kind = Kind::Paragraph;
  } else if (id == Id::Ul || id == Id::Ol || id == Id::Li) {
    // A list item is a paragraph once it has text; nested lists start their own.
    box.inParagraph = false;
    kind = Kind::List;
  } else if (id == Id::Table) {
    box.inParagraph = false;
    tables_.emplace_back();
    kind = Kind::Table;
  } else if (InTable() && (id == Id::Tr || id == Id::THead || id == Id::TBody ||
                           id == Id::TFoot)) {
    kind = Kind::Frame;
  } else if (parent == Id::Tr && open_.back().kind == Kind::Frame) {
    boxes_.emplace_back();
    kind = Kind::Cell;
  }
  open_.push_back({id, kind});
}

void FlatText::End() {
  if (skip_ > 0) {
    --skip_;
    return;
  }
  const Open o = open_.back();
  open_.pop_back();
  if (o.id == Id::TextComplement) {
    --complement_;
    joinPending_ = false;
  }
  switch (o.kind) {
    case Kind::Paragraph:
    case Kind::List: boxes_.back().inParagraph = false; break;
    case Kind::Table: {
      std::string cells = std::move(tables_.back());
      tables_.pop_back();
      Box& box = boxes_.back();
      NewBlock(box);
      if (cells.size() >= 2) cells.resize(cells.size() - 2);  // the join writes the last end
      box.text += cells;
      box.inParagraph = false;
      break;
    }
    case Kind::Cell: {
      Box cell = std::move(boxes_.back());
      boxes_.pop_back();
      std::string& cells = tables_.back();
      cells += TrimBlanksAndLineEnds(cell.text);
      cells += "\r\n";
      break;
    }
    default: break;
  }
}

void FlatText::Characters(std::string_view node) {
  if (skip_ > 0 || node.empty()) return;
  bool white = true, lineEnd = false;
  for (char c : node) {
    if (IsLineEnd(c)) {
      lineEnd = true;
    } else if (!IsBlank(c)) {
      white = false;
      break;
    }
  }
  if (white && lineEnd) return;  // markup indentation
  if (InTable()) return;
  Box& box = boxes_.back();
  if (joinPending_) {
    joinPending_ = false;
    if (box.inParagraph && NeedsBlank(box.text, node)) box.text += ' ';
  }
  EnsureParagraph(box);
  AppendCollapsed(box.text, node);
}

std::string FlatText::Finish() const {
  return std::string(TrimBlanksAndLineEnds(boxes_.front().text));
}

std::string FlatText::Since(size_t size) const {
  const std::string& text = boxes_.front().text;
  return std::string(
      TrimBlanksAndLineEnds(std::string_view(text).substr(std::min(size, text.size()))));
}

void FlatText::NewBlock(Box& box) {
  if (box.blocks++ > 0) box.text += "\r\n";
}

void FlatText::EnsureParagraph(Box& box) {
  if (box.inParagraph) return;
  NewBlock(box);
  box.inParagraph = true;
}

}  // namespace import::xml
