#include "import/xml_reader.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <utility>

#include "document/ansi_tables.h"
#include "import/ordinal_number.h"
#include "import/text_tools.h"
#include "import/xml_elements.h"
#include "import/xml_text.h"
#include "platform/locale.h"
#include "platform/xml_events.h"
#include "support/support.h"

namespace import {
namespace {

using document::Utf8ToAnsi;
using xml::Classify;
using xml::FlatText;
using xml::Id;
using xml::SimpleValue;

struct Level {
  std::string type;
  int length = 0;
};

// An entry under construction: a category, an item, a surcharge item, or another element with
// a description.
struct Owner {
  enum Kind : uint8_t { Category, Item, Markup, Other };
  Owner(Kind k, size_t d, TDataLineStack* e, size_t s, std::string p = {}, std::string i = {})
      : kind(k), depth(d), entry(e), slot(s), part(std::move(p)), index(std::move(i)) {}
  Kind kind;
  size_t depth;  // the element's place in the path (path size while it is open)
  TDataLineStack* entry;
  size_t slot;  // the entry's number on the stack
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
  Reader(TDXFDataStack& stack) : Entries(stack), stack_(stack) {}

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

  // What an element starts: nothing, a simple value, or a formatted text for a use.
  struct Start {
    Capture capture = Capture::None;
    FlatFor flat = FlatFor::Label;
  };
  Start OutsideBill(Id id);
  void OpenEntry(Id id, const platform::XmlAttribute* attributes, size_t count);
  Start InBill(Id id);
  static std::string Attribute(const platform::XmlAttribute* attributes, size_t count,
                               std::string_view name);

  void FlushText();
  void StartSimple() {
    capture_ = Capture::Simple;
    captureDepth_ = path_.size();
    capturing_ = true;
    pending_.clear();
  }
  // Reads the element's formatted text on into `into`, after what it holds: a label's pieces.
  void ContinueFlat(FlatFor what, FlatText& into) {
    capture_ = Capture::Flat;
    captureDepth_ = path_.size();
    flatFor_ = what;
    capturing_ = true;
    pending_.clear();
    active_ = &into;
  }
  // Reads the element's formatted text as a new text.
  void StartFlat(FlatFor what) {
    ContinueFlat(what, flat_);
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
  TDXFDataStack& stack_;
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
  std::vector<std::string> addLines_;  // of the additional texts outside the bill, in order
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

std::string Reader::Attribute(const platform::XmlAttribute* attributes, size_t count,
                              std::string_view name) {
  for (size_t i = 0; i < count; ++i)
    if (attributes[i].ns.empty() && attributes[i].localName == name)
      return Utf8ToAnsi(SimpleValue(attributes[i].value));
  return std::string();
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
  if (capture_ != Capture::None) {
    if (capture_ == Capture::Flat) active_->Start(id);
    path_.push_back(id);
    return;
  }
  Start start;
  if (billDepth_ == 0) {
    start = OutsideBill(id);
  } else {
    // Entries first: InBill reads an element as a value of the entry it belongs to, which may
    // be the one this very element opens (a performance description's label).
    OpenEntry(id, attributes, count);
    start = InBill(id);
  }
  path_.push_back(id);
  switch (start.capture) {
    case Capture::Simple: StartSimple(); break;
    case Capture::Flat:
      if (start.flat == FlatFor::Label || start.flat == FlatFor::LabelComplement)
        StartLabelPiece(owners_.back(), start.flat);
      else
        StartFlat(start.flat);
      break;
    default: break;
  }
}

// The bill, the project's and owner's names and address, and the additional texts.
Reader::Start Reader::OutsideBill(Id id) {
  const Id parent = At(0);
  if (id == Id::BoQ && parent == Id::Award && At(1) == Id::GAEB && path_.size() == 2 &&
      ++awardBoQs_ == 1) {
    billDepth_ = path_.size() + 1;
    ++bills_;
  } else if (parent == Id::PrjInfo && At(1) == Id::GAEB && path_.size() == 2 &&
             (id == Id::NamePrj || id == Id::LblPrj)) {
    return {Capture::Simple};
  } else if (parent == Id::Address && At(1) == Id::OWN && At(2) == Id::Award &&
             path_.size() == 4 &&
             (id == Id::Name1 || id == Id::Name2 || id == Id::Name3 || id == Id::Name4 ||
              id == Id::Street || id == Id::PCode || id == Id::City)) {
    return {Capture::Simple};
  } else if ((id == Id::OutlineAddText || id == Id::DetailAddText) && parent == Id::AddText &&
             !InsideBoQ()) {
    return {Capture::Flat, id == Id::OutlineAddText ? FlatFor::AddOutline : FlatFor::AddDetail};
  }
  return {};
}

// Entries start with their element: categories, items and surcharge items; a category's
// label ends where its body starts; a level of the breakdown starts empty.
void Reader::OpenEntry(Id id, const platform::XmlAttribute* attributes, size_t count) {
  const Id parent = At(0);
  const size_t depth = path_.size() + 1;
  switch (id) {
    case Id::BoQBkdn:
      if (parent == Id::BoQInfo) level_ = Level{};
      break;
    case Id::BoQCtgy:
      if (parent == Id::BoQBody) {
        categoryParts_.push_back(Attribute(attributes, count, "RNoPart"));
        TDataLineStack* entry = Entries.NewDataLine(false);
        entry->Position = OZ(categoryParts_, nullptr);
        owners_.emplace_back(Owner::Category, depth, entry, stack_.Count() - 1,
                             categoryParts_.back());
      }
      break;
    case Id::Item:
    case Id::MarkupItem:
      // A surcharge's rate is a share of other items: it stays a text line, with its number.
      if (parent == Id::Itemlist || parent == Id::BoQBody) {
        const bool item = id == Id::Item;
        TDataLineStack* entry = Entries.NewDataLine(item);
        owners_.emplace_back(item ? Owner::Item : Owner::Markup, depth, entry, stack_.Count() - 1,
                             Attribute(attributes, count, "RNoPart"),
                             Attribute(attributes, count, "RNoIndex"));
        owners_.back().entry->Position = OZ(categoryParts_, &owners_.back());
      }
      break;
    case Id::BoQBody:
      if (parent == Id::BoQCtgy && OwnerAt(depth - 1) != nullptr) FinishLabel(owners_.back());
      break;
    case Id::Description:
    case Id::PerfLbl:
      // Any other element with a description is an entry; a performance description's label
      // comes before its descriptions.
      if (OwnerAt(depth - 1) == nullptr && parent != Id::BoQCtgy &&
          (At(1) == Id::Itemlist || At(1) == Id::BoQBody) && depth >= billDepth_ + 3) {
        TDataLineStack* entry = Entries.NewDataLine(false);
        owners_.emplace_back(Owner::Other, depth - 1, entry, stack_.Count() - 1);
      }
      break;
    default: break;
  }
}

// The values and texts of the bill and of its entries.
Reader::Start Reader::InBill(Id id) {
  const Id parent = At(0);
  const size_t depth = path_.size() + 1;
  const bool ofOwner = OwnerAt(depth - 1) != nullptr;
  switch (id) {
    case Id::LblBoQ:
      if (parent == Id::BoQInfo && depth == billDepth_ + 2) return {Capture::Simple};
      break;
    case Id::Type:
    case Id::Length:
      if (parent == Id::BoQBkdn && At(1) == Id::BoQInfo && depth == billDepth_ + 3)
        return {Capture::Simple};
      break;
    case Id::Qty:
    case Id::UP:
    case Id::QU:
    case Id::ALNSerNo:
    case Id::Provis:
      if (parent == Id::Item && ofOwner) return {Capture::Simple};
      break;
    case Id::RNoPart:
    case Id::RNoIndex:
      if ((parent == Id::Item || parent == Id::MarkupItem || parent == Id::BoQCtgy) && ofOwner)
        return {Capture::Simple};
      break;
    case Id::PerfLbl:
      if (ofOwner && owners_.back().kind == Owner::Other) return {Capture::Simple};
      break;
    case Id::LblTx:
    case Id::TextComplement:
      if (parent == Id::BoQCtgy && ofOwner)
        return {Capture::Flat, id == Id::LblTx ? FlatFor::Label : FlatFor::LabelComplement};
      break;
    case Id::TextOutlTxt:
      if (parent == Id::OutlTxt && At(1) == Id::OutlineText &&
          DescriptionOwner(2, false) != nullptr)
        return {Capture::Flat, FlatFor::Outline};
      break;
    case Id::DetailTxt:
      if (DescriptionOwner(0, true) != nullptr) return {Capture::Flat, FlatFor::Detail};
      break;
    default: break;
  }
  return {};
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
      stack_.Done(owners_.back().slot);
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
    // Header lines as the tagged form's are: one per line of each text, its empty lines kept.
    for (std::string* text : {&addOutline_, &addDetail_}) {
      for (std::string& line : support::SplitLines(*text)) addLines_.push_back(std::move(line));
      text->clear();
    }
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
    // An alternative (a serial number other than its group's base, 0) or a contingency without
    // total is priced but not part of the bill's total.
    case Id::ALNSerNo:
      if (IsAlternativeSerial(value)) owner.entry->TypLine = "-";
      break;
    case Id::Provis:
      if (value == "WithoutTotal") owner.entry->TypLine = "-";
      break;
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
  ContinueFlat(what, label_);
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
  std::string line = Utf8ToAnsi(label_.Since(labelStart_));
  support::ReplaceAllText(line, "\r\n", " ");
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
  lines.insert(lines.end(), addLines_.begin(), addLines_.end());
  return lines;
}

}  // namespace

bool IsGAEBXMLNamespace(std::string_view ns) {
  constexpr std::string_view base = "http://www.gaeb.de/GAEB_DA_XML/";
  if (ns.substr(0, base.size()) != base) return false;
  const std::string_view rest = ns.substr(base.size());
  if (rest == "200407") return true;
  // DA8n/3.2 or DA8n/3.3, every phase: whether a file holds a bill is its content's to say
  return rest.size() == 8 && rest.substr(0, 3) == "DA8" && rest[3] >= '0' && rest[3] <= '9' &&
         (rest.substr(4) == "/3.2" || rest.substr(4) == "/3.3");
}

void CollectGAEBXML(TDXFDataStack& Stack, std::string_view bytes,
                    std::vector<std::string>& HeaderLines, platform::FileBytes* source) {
  Reader reader(Stack);
  platform::XmlError error;
  if (!platform::ParseXml(bytes, reader, error, source))
    throw std::runtime_error("Die GAEB-XML-Datei ist fehlerhaft (Zeile " +
                             std::to_string(error.line) + ", Spalte " +
                             std::to_string(error.column) + ").");
  if (!reader.IsGAEB() || !reader.HasBill()) throw std::runtime_error("Format nicht unterst\xFCtzt.");
  HeaderLines = reader.HeaderLines();
}

}  // namespace import

