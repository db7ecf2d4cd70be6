#include "import/xml_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "document/ansi_tables.h"
#include "import/text_tools.h"
#include "platform/platform.h"
#include "platform/xml_events.h"
#include "support/support.h"

namespace import {
namespace {

enum class Id : uint8_t {
  Other, GAEB, PrjInfo, NamePrj, LblPrj, Award, OWN, Address, Name1, Name2, Name3, Name4,
  Street, PCode, City, BoQ, BoQInfo, LblBoQ, BoQBkdn, Type, Length, BoQBody, BoQCtgy, Itemlist,
  Item, Qty, UP, QU, RNoPart, RNoIndex, LblTx, Description, CompleteText, DetailTxt, OutlineText,
  OutlTxt, TextOutlTxt, Text, TextComplement, P, Br, Table, Tr, THead, TBody, TFoot, Image,
  Ul, Ol, Li, SubDescr, PerfLbl, MarkupItem, AddText, OutlineAddText, DetailAddText
};

// A switch on the length first: element names are looked up for every element of big files.
Id Classify(std::string_view n) {
  switch (n.size()) {
    case 1: return n == "p" ? Id::P : Id::Other;
    case 2:
      if (n == "UP") return Id::UP;
      if (n == "QU") return Id::QU;
      if (n == "br") return Id::Br;
      if (n == "tr") return Id::Tr;
      if (n == "li") return Id::Li;
      if (n == "ul") return Id::Ul;
      if (n == "ol") return Id::Ol;
      return Id::Other;
    case 3:
      if (n == "Qty") return Id::Qty;
      if (n == "BoQ") return Id::BoQ;
      if (n == "OWN") return Id::OWN;
      return Id::Other;
    case 4:
      if (n == "GAEB") return Id::GAEB;
      if (n == "Item") return Id::Item;
      if (n == "Type") return Id::Type;
      if (n == "Text") return Id::Text;
      if (n == "City") return Id::City;
      return Id::Other;
    case 5:
      if (n == "Award") return Id::Award;
      if (n == "Name1") return Id::Name1;
      if (n == "Name2") return Id::Name2;
      if (n == "Name3") return Id::Name3;
      if (n == "Name4") return Id::Name4;
      if (n == "PCode") return Id::PCode;
      if (n == "LblTx") return Id::LblTx;
      if (n == "table") return Id::Table;
      if (n == "thead") return Id::THead;
      if (n == "tbody") return Id::TBody;
      if (n == "tfoot") return Id::TFoot;
      if (n == "image") return Id::Image;
      return Id::Other;
    case 6:
      if (n == "Street") return Id::Street;
      if (n == "LblPrj") return Id::LblPrj;
      if (n == "LblBoQ") return Id::LblBoQ;
      if (n == "Length") return Id::Length;
      return Id::Other;
    case 7:
      if (n == "PrjInfo") return Id::PrjInfo;
      if (n == "NamePrj") return Id::NamePrj;
      if (n == "Address") return Id::Address;
      if (n == "BoQInfo") return Id::BoQInfo;
      if (n == "BoQBkdn") return Id::BoQBkdn;
      if (n == "BoQBody") return Id::BoQBody;
      if (n == "BoQCtgy") return Id::BoQCtgy;
      if (n == "RNoPart") return Id::RNoPart;
      if (n == "OutlTxt") return Id::OutlTxt;
      if (n == "PerfLbl") return Id::PerfLbl;
      if (n == "AddText") return Id::AddText;
      return Id::Other;
    case 8:
      if (n == "Itemlist") return Id::Itemlist;
      if (n == "RNoIndex") return Id::RNoIndex;
      if (n == "SubDescr") return Id::SubDescr;
      return Id::Other;
    case 9: return n == "DetailTxt" ? Id::DetailTxt : Id::Other;
    case 10: return n == "MarkupItem" ? Id::MarkupItem : Id::Other;
    case 11:
      if (n == "Description") return Id::Description;
      if (n == "OutlineText") return Id::OutlineText;
      if (n == "TextOutlTxt") return Id::TextOutlTxt;
      return Id::Other;
    case 12: return n == "CompleteText" ? Id::CompleteText : Id::Other;
    case 13: return n == "DetailAddText" ? Id::DetailAddText : Id::Other;
    case 14:
      if (n == "TextComplement") return Id::TextComplement;
      if (n == "OutlineAddText") return Id::OutlineAddText;
      return Id::Other;
    default: return Id::Other;
  }
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// Every run of line ends, with the blanks around it, becomes one blank.
void AppendCollapsed(std::string& out, std::string_view text) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    const size_t lineEnd = static_cast<size_t>(
        FindEitherByte(text.data() + i, text.data() + n, '\r', '\n') - text.data());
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
    while (next < n && (IsBlank(text[next]) || IsLineEnd(text[next]))) ++next;
    out += ' ';
    i = next;
  }
}

std::string_view TrimBlanksAndLineEnds(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && (IsBlank(text[b]) || IsLineEnd(text[b]))) ++b;
  while (e > b && (IsBlank(text[e - 1]) || IsLineEnd(text[e - 1]))) --e;
  return text.substr(b, e - b);
}

std::string SimpleValue(std::string_view raw) {
  std::string out;
  AppendCollapsed(out, raw);
  return std::string(TrimBlanksAndLineEnds(out));
}

// The parser has checked the UTF-8 already; single-byte code pages go through the per-unit
// table the document uses, others through the platform.
std::string Utf8ToAnsi(std::string_view utf8) {
  const size_t n = utf8.size();
  size_t i = AsciiPrefixLength(utf8);
  if (i == n) return std::string(utf8);
  const document::AnsiTables& tables = document::CurrentAnsiTables();
  if (!tables.singleByte) {
    std::u16string wide;
    platform::MultiByteToWide(65001, utf8, wide);
    std::string out;
    support::UnicodeToCodePage(platform::kCodePageAnsi, wide, out);
    return out;
  }
  // Written through a pointer, cut to size at the end: a character never takes more bytes than
  // its UTF-8 form, but for what a surrogate pair becomes, whose bytes the tables choose.
  std::string out(n + tables.surrogatePair.size(), '\0');
  char* o = out.data();
  std::memcpy(o, utf8.data(), i);
  o += i;
  const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
  while (i < n) {
    const unsigned c = s[i];
    if (c < 0x80) {
      *o++ = static_cast<char>(c);
      ++i;
    } else if (c < 0xE0 && i + 1 < n) {
      *o++ = static_cast<char>(
          tables.FromWide(static_cast<char16_t>(((c & 0x1F) << 6) | (s[i + 1] & 0x3F))));
      i += 2;
    } else if (c < 0xF0 && i + 2 < n) {
      const auto unit = static_cast<char16_t>(((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) |
                                              (s[i + 2] & 0x3F));
      // Never longer than the three bytes it replaces.
      const std::string_view kept = support::MeaningKeptForm(platform::kCodePageAnsi, unit);
      if (kept.empty()) {
        *o++ = static_cast<char>(tables.FromWide(unit));
      } else {
        std::memcpy(o, kept.data(), kept.size());
        o += kept.size();
      }
      i += 3;
    } else {
      std::memcpy(o, tables.surrogatePair.data(), tables.surrogatePair.size());
      o += tables.surrogatePair.size();
      i += 4;
    }
  }
  out.resize(static_cast<size_t>(o - out.data()));
  return out;
}

// Formatted text (XHTML-like paragraphs, breaks, tables, text complements) to plain text.
class FlatText {
 public:
  // detail: the root is a DetailTxt, of whose children only Text and TextComplement count.
  void Begin(bool detail) {
    detail_ = detail;
    boxes_.assign(1, Box{});
    tables_.clear();
    open_.clear();
    skip_ = 0;
    complement_ = 0;
    joinPending_ = false;
  }

  void Start(Id id) {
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

  void End() {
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

  // One whole text node.
  void Characters(std::string_view node) {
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

  std::string Finish() { return std::string(TrimBlanksAndLineEnds(boxes_.front().text)); }

  // What the text holds so far, and what it gained since then: one text read in pieces.
  size_t Size() const { return boxes_.front().text.size(); }
  std::string Since(size_t size) const {
    const std::string& text = boxes_.front().text;
    return std::string(
        TrimBlanksAndLineEnds(std::string_view(text).substr(std::min(size, text.size()))));
  }

 private:
  enum class Kind : uint8_t { Inline, Paragraph, List, Table, Frame, Cell };
  struct Open {
    Id id;
    Kind kind;
  };
  struct Box {
    std::string text;
    int blocks = 0;
    bool inParagraph = false;
  };

  static bool IsWhite(char c) { return IsBlank(c) || IsLineEnd(c); }
  static bool NeedsBlank(std::string_view left, std::string_view right) {
    constexpr std::string_view kCloses = ".,;:!?)]}";
    return !left.empty() && !right.empty() && !IsWhite(left.back()) && !IsWhite(right.front()) &&
           kCloses.find(right.front()) == std::string_view::npos;
  }
  static void NewBlock(Box& box) {
    if (box.blocks++ > 0) box.text += "\r\n";
  }
  static void EnsureParagraph(Box& box) {
    if (box.inParagraph) return;
    NewBlock(box);
    box.inParagraph = true;
  }
  // Directly inside a table or one of its row groups or rows.
  bool InTable() const {
    return !open_.empty() && (open_.back().kind == Kind::Table || open_.back().kind == Kind::Frame);
  }

  bool detail_ = false;
  std::vector<Box> boxes_;
  std::vector<std::string> tables_;
  std::vector<Open> open_;
  int skip_ = 0;
  int complement_ = 0;
  bool joinPending_ = false;
};

struct Level {
  std::string type;
  int length = 0;
};

// An entry under construction: a category, an item, a surcharge item, or another element with
// a description.
struct Owner {
  enum Kind : uint8_t { Category, Item, Markup, Other };
  Owner(Kind k, size_t d, TDataLineStack* e, std::string p = {}, std::string i = {})
      : kind(k), depth(d), entry(e), part(std::move(p)), index(std::move(i)) {}
  Kind kind;
  size_t depth;  // the element's place in the path (path size while it is open)
  TDataLineStack* entry;
  std::string part, index;
  bool hasOutline = false;
  std::string outline, detail;
  std::string label;  // a performance description's PerfLbl
  // A category's label, read in pieces: its label texts and text complements.
  bool labelOpen = false, labelComplement = false;
  int labelTexts = 0;
};

class Reader : public platform::XmlHandler {
 public:
  Reader(TDXFDataStack& stack) : Entries(stack) {}

  void StartElement(std::string_view ns, std::string_view localName,
                    const platform::XmlAttribute* attributes, size_t count) override;
  void Text(std::string_view utf8) override {
    if (capturing_) pending_.append(utf8);
  }
  void EndElement(std::string_view ns, std::string_view localName) override;

  bool IsGAEB() const { return root_ == Root::GAEB; }
  bool HasBill() const { return bills_ > 0; }
  std::vector<std::string> HeaderLines() const;

 private:
  enum class Root : uint8_t { None, GAEB, Foreign };
  enum class Capture : uint8_t { None, Simple, Flat };
  enum class FlatFor : uint8_t { Label, LabelComplement, Outline, Detail, AddOutline, AddDetail };

  void FlushText();
  void StartSimple() {
    capture_ = Capture::Simple;
    captureDepth_ = path_.size();
    capturing_ = true;
    pending_.clear();
  }
  void StartFlat(FlatFor what, FlatText& into) {
    capture_ = Capture::Flat;
    captureDepth_ = path_.size();
    flatFor_ = what;
    capturing_ = true;
    pending_.clear();
    active_ = &into;
  }
  void StartFlat(FlatFor what) {
    StartFlat(what, flat_);
    flat_.Begin(what == FlatFor::Detail);
  }
  void StartLabelPiece(Owner& category, FlatFor what);
  void EndLabelPiece(Owner& category);
  void FinishLabel(Owner& category);
  void EndSimple(Id id, std::string value);
  void EndFlat(std::string text);
  void FinishOwner(Owner& owner);
  Owner* DescriptionOwner(size_t from, bool subDescriptions);
  bool InsideBoQ() const;
  std::string OZ(const std::vector<std::string>& categoryParts, const Owner* item) const;
  Id At(size_t fromEnd) const {
    return path_.size() > fromEnd ? path_[path_.size() - 1 - fromEnd] : Id::Other;
  }
  Owner* OwnerAt(size_t depth) {
    return !owners_.empty() && owners_.back().depth == depth ? &owners_.back() : nullptr;
  }

  TDataLineMaker Entries;
  Root root_ = Root::None;
  std::string ns_;
  std::vector<Id> path_;  // elements of the GAEB namespace; others are Id::Other
  int awardBoQs_ = 0;
  int bills_ = 0;
  size_t billDepth_ = 0;  // path size of the bill's BoQ element, 0 outside of it

  Capture capture_ = Capture::None;
  bool capturing_ = false;
  size_t captureDepth_ = 0;
  std::string pending_;
  FlatText flat_;
  FlatText label_;  // a category's label across its pieces; labels of categories never nest
  FlatText* active_ = &flat_;
  size_t labelStart_ = 0;
  FlatFor flatFor_ = FlatFor::Label;

  std::vector<Level> levels_;
  Level level_;
  std::vector<std::string> categoryParts_;
  std::vector<Owner> owners_;

  std::string namePrj_, lblPrj_, lblBoQ_, name_[4], street_, pcode_, city_;
  std::string addOutline_, addDetail_;
  std::vector<std::string> addTexts_;  // additional texts outside the bill, as header lines
};

void Reader::FlushText() {
  if (capture_ == Capture::Flat && !pending_.empty()) active_->Characters(pending_);
  if (capture_ != Capture::Simple) pending_.clear();
}

std::string Reader::OZ(const std::vector<std::string>& categoryParts, const Owner* item) const {
  std::vector<std::pair<std::string, int>> pieces;
  int itemLength = 0, indexLength = 0;
  std::vector<int> categoryLengths;
  for (const Level& l : levels_) {
    if (l.type == "BoQLevel" || l.type == "Lot")
      categoryLengths.push_back(l.length);
    else if (l.type == "Item")
      itemLength = l.length;
    else if (l.type == "Index")
      indexLength = l.length;
  }
  for (size_t i = 0; i < categoryParts.size(); ++i)
    pieces.emplace_back(categoryParts[i], i < categoryLengths.size() ? categoryLengths[i] : 0);
  if (item != nullptr) {
    pieces.emplace_back(item->part, itemLength);
    pieces.emplace_back(item->index, indexLength);
  }
  return JoinOZPieces(pieces);
}

void Reader::StartElement(std::string_view ns, std::string_view localName,
                          const platform::XmlAttribute* attributes, size_t count) {
  FlushText();
  if (root_ == Root::None) {
    root_ = localName == "GAEB" && IsGAEBXMLNamespace(ns) ? Root::GAEB : Root::Foreign;
    ns_ = ns;
  }
  if (root_ != Root::GAEB) return;
  const Id id = ns == ns_ ? Classify(localName) : Id::Other;
  if (capture_ == Capture::Flat) {
    active_->Start(id);
    path_.push_back(id);
    return;
  }
  if (capture_ == Capture::Simple) {
    path_.push_back(id);
    return;
  }
  const Id parent = At(0);
  const size_t depth = path_.size() + 1;  // of this element
  auto attribute = [&](std::string_view name) {
    for (size_t i = 0; i < count; ++i)
      if (attributes[i].ns.empty() && attributes[i].localName == name)
        return Utf8ToAnsi(SimpleValue(attributes[i].value));
    return std::string();
  };

  if (billDepth_ == 0) {
    if (id == Id::BoQ && parent == Id::Award && At(1) == Id::GAEB && path_.size() == 2 &&
        ++awardBoQs_ == 1) {
      billDepth_ = depth;
      ++bills_;
    } else if ((parent == Id::PrjInfo && At(1) == Id::GAEB && path_.size() == 2 &&
                (id == Id::NamePrj || id == Id::LblPrj)) ||
               (parent == Id::Address && At(1) == Id::OWN && At(2) == Id::Award &&
                path_.size() == 4 &&
                (id == Id::Name1 || id == Id::Name2 || id == Id::Name3 || id == Id::Name4 ||
                 id == Id::Street || id == Id::PCode || id == Id::City))) {
      path_.push_back(id);
      StartSimple();
      return;
    } else if ((id == Id::OutlineAddText || id == Id::DetailAddText) && parent == Id::AddText &&
               !InsideBoQ()) {
      path_.push_back(id);
      StartFlat(id == Id::OutlineAddText ? FlatFor::AddOutline : FlatFor::AddDetail);
      return;
    }
    path_.push_back(id);
    return;
  }

  // Inside the bill.
  switch (id) {
    case Id::LblBoQ:
    case Id::Type:
    case Id::Length:
      if ((id == Id::LblBoQ && parent == Id::BoQInfo && depth == billDepth_ + 2) ||
          (id != Id::LblBoQ && parent == Id::BoQBkdn && At(1) == Id::BoQInfo &&
           depth == billDepth_ + 3)) {
        path_.push_back(id);
        StartSimple();
        return;
      }
      break;
    case Id::BoQBkdn:
      if (parent == Id::BoQInfo) level_ = Level{};
      break;
    case Id::BoQCtgy:
      if (parent == Id::BoQBody) {
        categoryParts_.push_back(attribute("RNoPart"));
        TDataLineStack* entry = Entries.NewDataLine(false);
        entry->Position = OZ(categoryParts_, nullptr);
        owners_.emplace_back(Owner::Category, depth, entry, categoryParts_.back());
      }
      break;
    case Id::Item:
    case Id::MarkupItem:
      // A surcharge's rate is a share of other items: it stays a text line, with its number.
      if (parent == Id::Itemlist || parent == Id::BoQBody) {
        const bool item = id == Id::Item;
        owners_.emplace_back(item ? Owner::Item : Owner::Markup, depth, Entries.NewDataLine(item),
                             attribute("RNoPart"), attribute("RNoIndex"));
        owners_.back().entry->Position = OZ(categoryParts_, &owners_.back());
      }
      break;
    case Id::BoQBody:
      if (parent == Id::BoQCtgy && OwnerAt(depth - 1) != nullptr) FinishLabel(owners_.back());
      break;
    case Id::Qty:
    case Id::UP:
    case Id::QU:
      if (parent == Id::Item && OwnerAt(depth - 1) != nullptr) {
        path_.push_back(id);
        StartSimple();
        return;
      }
      break;
    case Id::RNoPart:
    case Id::RNoIndex:
      if ((parent == Id::Item || parent == Id::MarkupItem || parent == Id::BoQCtgy) &&
          OwnerAt(depth - 1) != nullptr) {
        path_.push_back(id);
        StartSimple();
        return;
      }
      break;
    case Id::LblTx:
    case Id::TextComplement:
      if (parent == Id::BoQCtgy && OwnerAt(depth - 1) != nullptr) {
        path_.push_back(id);
        StartLabelPiece(owners_.back(),
                        id == Id::LblTx ? FlatFor::Label : FlatFor::LabelComplement);
        return;
      }
      break;
    case Id::Description:
    case Id::PerfLbl:
      // Any other element with a description is an entry; a performance description's label
      // comes before its descriptions.
      if (OwnerAt(depth - 1) == nullptr && parent != Id::BoQCtgy &&
          (At(1) == Id::Itemlist || At(1) == Id::BoQBody) && depth >= billDepth_ + 3) {
        owners_.emplace_back(Owner::Other, depth - 1, Entries.NewDataLine(false));
      }
      if (id == Id::PerfLbl && OwnerAt(depth - 1) != nullptr &&
          owners_.back().kind == Owner::Other) {
        path_.push_back(id);
        StartSimple();
        return;
      }
      break;
    case Id::TextOutlTxt:
      if (parent == Id::OutlTxt && At(1) == Id::OutlineText &&
          DescriptionOwner(2, false) != nullptr) {
        path_.push_back(id);
        StartFlat(FlatFor::Outline);
        return;
      }
      break;
    case Id::DetailTxt:
      if (DescriptionOwner(0, true) != nullptr) {
        path_.push_back(id);
        StartFlat(FlatFor::Detail);
        return;
      }
      break;
    default: break;
  }
  path_.push_back(id);
}

void Reader::EndElement(std::string_view, std::string_view) {
  if (root_ != Root::GAEB || path_.empty()) return;
  const size_t depth = path_.size();
  const Id id = path_.back();
  if (capture_ != Capture::None) {
    if (depth == captureDepth_) {
      if (capture_ == Capture::Simple) {
        std::string value = Utf8ToAnsi(SimpleValue(pending_));
        capture_ = Capture::None;
        capturing_ = false;
        pending_.clear();
        EndSimple(id, std::move(value));
      } else {
        FlushText();
        capture_ = Capture::None;
        capturing_ = false;
        if (flatFor_ == FlatFor::Label || flatFor_ == FlatFor::LabelComplement)
          EndLabelPiece(owners_.back());
        else
          EndFlat(Utf8ToAnsi(flat_.Finish()));
      }
    } else if (capture_ == Capture::Flat) {
      FlushText();
      active_->End();
    }
    path_.pop_back();
    return;
  }
  if (billDepth_ != 0) {
    if (!owners_.empty() && owners_.back().depth == depth) {
      FinishOwner(owners_.back());
      if (owners_.back().kind == Owner::Category) categoryParts_.pop_back();
      owners_.pop_back();
    } else if (id == Id::BoQBkdn && At(1) == Id::BoQInfo) {
      levels_.push_back(level_);
    } else if (depth == billDepth_) {
      billDepth_ = 0;
      owners_.clear();
      categoryParts_.clear();
    }
  } else if (id == Id::AddText) {
    std::string text = std::move(addOutline_);
    if (!text.empty() && !addDetail_.empty()) text += "\r\n";
    text += addDetail_;
    addOutline_.clear();
    addDetail_.clear();
    if (!text.empty()) addTexts_.push_back(std::move(text));
  }
  path_.pop_back();
}

void Reader::EndSimple(Id id, std::string value) {
  if (billDepth_ == 0) {
    switch (id) {
      case Id::NamePrj: namePrj_ = std::move(value); break;
      case Id::LblPrj: lblPrj_ = std::move(value); break;
      case Id::Name1: name_[0] = std::move(value); break;
      case Id::Name2: name_[1] = std::move(value); break;
      case Id::Name3: name_[2] = std::move(value); break;
      case Id::Name4: name_[3] = std::move(value); break;
      case Id::Street: street_ = std::move(value); break;
      case Id::PCode: pcode_ = std::move(value); break;
      case Id::City: city_ = std::move(value); break;
      default: break;
    }
    return;
  }
  switch (id) {
    case Id::LblBoQ: lblBoQ_ = std::move(value); return;
    case Id::Type: level_.type = std::move(value); return;
    case Id::Length: {
      int length = 0;
      bool valid = !value.empty() && value.size() < 4;
      for (char c : value) {
        if (c < '0' || c > '9') valid = false;
        length = length * 10 + (c - '0');
      }
      level_.length = valid ? length : 0;
      return;
    }
    default: break;
  }
  Owner& owner = owners_.back();
  switch (id) {
    case Id::Qty:
    case Id::UP:
      for (char& c : value)
        if (c == '.') c = platform::DecimalSeparator();
      (id == Id::Qty ? owner.entry->Quantity : owner.entry->Price) = std::move(value);
      break;
    case Id::QU: owner.entry->Unit = std::move(value); break;
    case Id::RNoPart:
      owner.part = std::move(value);
      if (owner.kind == Owner::Category) {
        categoryParts_.back() = owner.part;
        owner.entry->Position = OZ(categoryParts_, nullptr);
      } else {
        owner.entry->Position = OZ(categoryParts_, &owner);
      }
      break;
    case Id::RNoIndex:
      owner.index = std::move(value);
      if (owner.kind != Owner::Category) owner.entry->Position = OZ(categoryParts_, &owner);
      break;
    case Id::PerfLbl: owner.label = std::move(value); break;
    default: break;
  }
}

void Reader::EndFlat(std::string text) {
  switch (flatFor_) {
    case FlatFor::AddOutline: addOutline_ = std::move(text); return;
    case FlatFor::AddDetail: addDetail_ = std::move(text); return;
    default: break;
  }
  Owner& owner = owners_.back();
  switch (flatFor_) {
    case FlatFor::Outline:
      // Several descriptions (a performance description): the first outline with text.
      if (owner.outline.empty()) owner.outline = std::move(text);
      owner.hasOutline = true;
      break;
    case FlatFor::Detail:
      if (!owner.detail.empty() && !text.empty()) owner.detail += "\r\n";
      owner.detail += text;
      break;
    default: break;
  }
}

// A label piece is read as a detail text's Text or TextComplement: one text across pieces.
void Reader::StartLabelPiece(Owner& category, FlatFor what) {
  StartFlat(what, label_);
  if (!category.labelOpen) {
    label_.Begin(true);
    category.labelOpen = true;
  }
  labelStart_ = label_.Size();
  label_.Start(what == FlatFor::Label ? Id::Text : Id::TextComplement);
}

void Reader::EndLabelPiece(Owner& category) {
  label_.End();
  if (flatFor_ == FlatFor::LabelComplement) {
    category.labelComplement = true;
    return;
  }
  if (category.labelTexts++ > 0) return;
  // The short text is the first label text, on one line.
  const std::string text = Utf8ToAnsi(label_.Since(labelStart_));
  std::string line;
  line.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      line += ' ';
      ++i;
    } else {
      line += text[i];
    }
  }
  category.entry->ShortText = std::move(line);
}

// A label of one label text is the short text alone; one in pieces is also the long text.
void Reader::FinishLabel(Owner& category) {
  if (!category.labelOpen) return;
  category.labelOpen = false;
  if (category.labelTexts > 1 || category.labelComplement)
    category.entry->LongText = Utf8ToAnsi(label_.Finish());
}

// The owner of a description's text element at At(from) (OutlineText or DetailTxt): the
// description stands right above it or above its CompleteText. A sub-description's texts
// belong to its item when asked for.
Owner* Reader::DescriptionOwner(size_t from, bool subDescriptions) {
  size_t d = from;
  if (At(d) == Id::CompleteText) ++d;
  if (At(d) != Id::Description) return nullptr;
  if (Owner* owner = OwnerAt(path_.size() - d - 1)) return owner;
  if (!subDescriptions || At(d + 1) != Id::SubDescr) return nullptr;
  Owner* item = OwnerAt(path_.size() - d - 2);
  return item != nullptr && item->kind == Owner::Item ? item : nullptr;
}

bool Reader::InsideBoQ() const {
  return std::find(path_.begin(), path_.end(), Id::BoQ) != path_.end();
}

void Reader::FinishOwner(Owner& owner) {
  if (owner.kind == Owner::Category) {
    FinishLabel(owner);
    return;
  }
  if (!owner.label.empty())
    owner.entry->ShortText = std::move(owner.label);
  else if (owner.hasOutline)
    owner.entry->ShortText = std::move(owner.outline);
  else if (owner.kind == Owner::Item)
    owner.entry->ShortText = owner.detail.substr(0, owner.detail.find("\r\n"));
  owner.entry->LongText = std::move(owner.detail);
}

std::vector<std::string> Reader::HeaderLines() const {
  std::vector<std::string> lines;
  const std::string place = pcode_.empty() || city_.empty() ? pcode_ + city_ : pcode_ + ' ' + city_;
  for (const std::string* s : {&namePrj_, &lblPrj_, &lblBoQ_, &name_[0], &name_[1], &name_[2],
                               &name_[3], &street_, &place})
    if (!s->empty()) lines.push_back(*s);
  lines.insert(lines.end(), addTexts_.begin(), addTexts_.end());
  return lines;
}

}  // namespace

bool IsGAEBXMLNamespace(std::string_view ns) {
  constexpr std::string_view base = "http://www.gaeb.de/GAEB_DA_XML/";
  if (ns.substr(0, base.size()) != base) return false;
  const std::string_view rest = ns.substr(base.size());
  if (rest == "200407") return true;
  // DA8n/3.2 or DA8n/3.3
  return rest.size() == 8 && rest.substr(0, 3) == "DA8" && rest[3] >= '1' && rest[3] <= '6' &&
         (rest.substr(4) == "/3.2" || rest.substr(4) == "/3.3");
}

std::string JoinOZPieces(const std::vector<std::pair<std::string, int>>& pieces) {
  TOZPieces joined;
  for (const auto& [piece, length] : pieces) {
    if (length > 0 && !piece.empty() && piece.size() < static_cast<size_t>(length))
      joined.Add(std::string(static_cast<size_t>(length) - piece.size(), '0') + piece);
    else
      joined.Add(piece);
  }
  return std::move(joined).Joined(true);
}

void CollectGAEBXML(TDXFDataStack& Stack, std::string_view bytes,
                    std::vector<std::string>& HeaderLines) {
  Reader reader(Stack);
  platform::XmlError error;
  if (!platform::ParseXml(bytes, reader, error))
    throw std::runtime_error("Die GAEB-XML-Datei ist fehlerhaft (Zeile " +
                             std::to_string(error.line) + ", Spalte " +
                             std::to_string(error.column) + ").");
  if (!reader.IsGAEB() || !reader.HasBill()) throw std::runtime_error("Format nicht unterst\xFCtzt.");
  HeaderLines = reader.HeaderLines();
}

}  // namespace import
