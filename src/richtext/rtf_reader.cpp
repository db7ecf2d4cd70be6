/*
 * Reads one RTF document into the flat document model in a single pass over the bytes. Step
 * dispatches each byte: control words go through ControlWord and Keyword to Property or
 * ChangeDestination, braces push or pop a GroupState copy, and text bytes go where the group's
 * destination sends them. Document text collects at the arena's tail as the pending run; Flush
 * hands it to the builder with the pending position (continue, new line, new paragraph). Tables,
 * notes, pictures, symbols and sequence labels flush the pending run before adding their own
 * items, so items keep document order. Reading stops when the outermost group closes.
 */
#include "richtext/rtf_reader.h"

#include <algorithm>
#include <climits>
#include <new>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "richtext/rtf_builder.h"
#include "richtext/rtf_charset.h"
#include "richtext/rtf_field.h"
#include "richtext/rtf_fonts.h"
#include "richtext/rtf_keywords.h"
#include "richtext/rtf_picture.h"
#include "richtext/rtf_tables.h"

namespace richtext {

namespace {

// A run is cut before its length overflows an item.
constexpr size_t kMaxRun = size_t{1} << 30;
// Passed to Flush when no line or paragraph break follows the run; any other value is cast to a
// TRtfPosition.
constexpr int kNoBreak = -1;

// Where the current group's text goes. Only dNormal, dFontTable, dFieldInstruction and dPicture
// keep any bytes; the others drop them.
enum Destination : uint8_t {
  dNormal,
  dSkip,
  dFontTable,
  dColorTable,
  dStyleSheet,
  dPicture,
  dField,
  dFieldInstruction,
  dBookmark,
  dOldList,
  dOldListText,
  dListTable,
  dList,
  dListLevel,
  dLevelText,
  dListOther,
  dListOverrideTable,
  dListOverride,
  dListOverrideLevel,
  dAlternate,
};

// Copied at "{", restored at "}". Kept small: deep nesting costs one of these per level.
struct GroupState {
  int32_t font = kNoFont;
  int32_t fallback = 1;  // \ucN
  int32_t list = 0;      // \lsN
  // Index into fields_; -1 while no field is open in this group or an enclosing one.
  int32_t field = -1;    // innermost open field
  Destination destination = dNormal;
  // Reset to 1 by \pard; SyncTables opens this many tables only while inTable is set.
  uint8_t nesting = 1;  // \itapN
  bool hidden = false;
  bool inTable = false;
  bool inFootnote = false;
  bool inShapePicture = false;
  bool inNestedProps = false;  // inside nesttableprops: rows of nested tables are defined there
};

// One open field. Bytes of its instruction group collect in `instruction`; a sequence field sets
// skipResult so that its result group becomes dSkip.
struct Field {
  std::string instruction;
  bool skipResult = false;
};

// Only the first kPictureHeaderBytes bytes of picture data are kept, enough for the header check
// in FinishPicture.
struct Picture {
  TPictureFormat format = TPictureFormat::kNone;
  uint8_t header[kPictureHeaderBytes] = {};
  size_t size = 0;
  // First hex digit of a byte still waiting for its second; -1 when none is waiting.
  int nibble = -1;
  // Set once the header is full or a non-hex byte arrives; later picture bytes are skipped.
  bool ended = false;
};

// Byte lookups for the two bulk scans in Step. Only bytes that can change the reader's state stop
// a scan.
struct ByteClasses {
  bool textStop[256] = {};  // bytes the plain-text scan stops at
  bool groupStop[256] = {}; // bytes a dropped destination stops at
  ByteClasses() {
    for (uint8_t c : {'\\', '{', '}', '\r', '\n', '\t', '\0'}) textStop[c] = true;
    for (uint8_t c : {'\\', '{', '}'}) groupStop[c] = true;
  }
};
const ByteClasses kClasses;

// Value of one hexadecimal digit, or -1 for any other byte; 'e' gives 14.
int HexValue(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsLetter(uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// Destinations whose text goes nowhere.
bool Drops(Destination d) {
  // dField is dropped as well: only its instruction and result subgroups carry text.
  return d != dNormal && d != dFontTable && d != dFieldInstruction && d != dPicture;
}

// One Reader serves one ReadRtf call. It appends to the document's arena through a reference and
// reports through result_.
class Reader {
 public:
  // pendingStart_ begins at the arena's current size, so text already in the document never joins
  // the first pending run.
  Reader(std::string_view data, TRtfDocument& document, TTextStyleTable& styles,
         const TRtfReadSettings& settings)
      : begin_(reinterpret_cast<const uint8_t*>(data.data())),
        p_(begin_),
        end_(p_ + data.size()),
        arena_(document.arena),
        styles_(styles),
        builder_(document),
        tables_(builder_),
        settings_(settings),
        pendingStart_(document.arena.size()),
        documentCodePage_(settings.defaultCodePage) {}

  // Runs until the input ends, the outermost group closes or an error is set. On an error the
  // pending run is not flushed, and builder_.Finish is not called.
  TRtfReadResult Run() {
    // The text is never longer than the RTF it comes from (note labels aside): room for it up
    // front spares the copies of a growing buffer. Unused room is never touched.
    arena_.reserve(arena_.size() + static_cast<size_t>(end_ - p_));
    // The base state pushed next stands for the text outside any group; "{\rtf1" pushes the
    // document's own state on top of it.
    stack_.reserve(32);
    stack_.emplace_back();
    while (p_ < end_ && !ended_ && result_ == TRtfReadResult::kOk) Step();
    if (result_ != TRtfReadResult::kOk) return result_;
    // Ending while groups are still open is an error. Input that never opens a group ends at stack
    // size 1 and still succeeds.
    if (!ended_ && stack_.size() > 1) return TRtfReadResult::kUnclosedGroups;
    Flush(kNoBreak);
    builder_.Finish();
    return TRtfReadResult::kOk;
  }

  // After the outermost group closes, p_ sits just past its "}", which lets a caller search for a
  // following document from there.
  size_t Consumed() const { return static_cast<size_t>(p_ - begin_); }

 private:
  GroupState& Top() { return stack_.back(); }
  // Hidden text counts only when the settings ask for it to be skipped.
  bool Hidden() { return settings_.skipHidden && Top().hidden; }

  // ---- main loop -------------------------------------------------------------------------------

  void Step() {
    // \binN bytes are taken raw before anything else, so a brace or backslash among them has no
    // effect.
    if (binaryLeft_ > 0) {
      Binary();
      return;
    }
    const uint8_t c = *p_;
    // Inside \'hh. CR and LF between the digits are skipped without counting. For "\'e9" the value
    // is 14*16+9 = 233.
    if (hexDigits_ > 0) {
      ++p_;
      if (c == '\r' || c == '\n') return;
      const int v = HexValue(c);
      if (v < 0) {
        result_ = TRtfReadResult::kBadHexDigit;
        return;
      }
      hexValue_ = hexValue_ * 16 + v;
      if (--hexDigits_ == 0) {
        if (skip_ > 0)
          --skip_;
        else
          Char(static_cast<uint8_t>(hexValue_));
      }
      return;
    }
    switch (c) {
      case '\\': ControlWord(); return;
      // Fallback skipping ends at a brace, here and in CloseGroup. The new group starts as a copy
      // of the enclosing one.
      case '{':
        ++p_;
        skip_ = 0;
        stack_.push_back(stack_.back());
        return;
      case '}':
        ++p_;
        CloseGroup();
        return;
      case '\r':
      case '\n': ++p_; return;
      default: break;
    }
    if (skip_ > 0) {
      --skip_;
      ++p_;
      return;
    }
    const Destination d = Top().destination;
    // Ordinary bytes up to the next stop byte go to the arena in one append. If the current byte
    // is itself a stop byte (a tab or NUL here), Text handles that byte alone.
    if (d == dNormal) {
      const uint8_t* q = p_;
      while (q < end_ && !kClasses.textStop[*q]) ++q;
      if (q == p_) {
        ++p_;
        Text(c);
      } else {
        AppendText(p_, static_cast<size_t>(q - p_));
        p_ = q;
      }
    } else if (Drops(d) || (d == dPicture && picture_.ended)) {
      ++p_;
      while (p_ < end_ && !kClasses.groupStop[*p_]) ++p_;
    } else {
      // The font table, a field instruction and unfinished picture data take their bytes one at a
      // time.
      ++p_;
      Char(c);
    }
  }

  void Binary() {
    // The count is capped at the bytes left; if the input ends first, binaryLeft_ keeps the rest
    // and Run ends the read.
    const size_t n = static_cast<size_t>(
        std::min<uint64_t>(binaryLeft_, static_cast<uint64_t>(end_ - p_)));
    const Destination d = Top().destination;
    if (d == dNormal) {
      // In body text, binary bytes go through Text, so bytes 9, 10 and 13 among them act as tab
      // and breaks.
      for (size_t i = 0; i < n; ++i) Text(p_[i]);
    } else if (d == dPicture) {
      // Binary picture bytes are stored whole rather than read as hex digits.
      for (size_t i = 0; i < n && !picture_.ended; ++i) PictureByte(p_[i], true);
    } else if (!Drops(d)) {
      for (size_t i = 0; i < n; ++i) Char(p_[i]);
    }
    p_ += n;
    binaryLeft_ -= n;
  }

  // Reads a control word or a one-byte control symbol and passes it to Keyword.
  void ControlWord() {
    ++p_;
    if (p_ == end_) {
      result_ = TRtfReadResult::kEndAfterBackslash;
      return;
    }
    const uint8_t* start = p_;
    bool hasParameter = false;
    int64_t parameter = 0;
    if (IsLetter(*p_)) {
      while (p_ < end_ && IsLetter(*p_)) ++p_;
      const uint8_t* wordEnd = p_;
      bool negative = false;
      // A '-' counts as a sign only when a digit follows; otherwise it stays in the input as text.
      if (p_ + 1 < end_ && *p_ == '-' && IsDigit(p_[1])) {
        negative = true;
        ++p_;
      }
      while (p_ < end_ && IsDigit(*p_)) {
        hasParameter = true;
        // The value stops growing at INT32_MAX+1, so a long digit string cannot overflow.
        parameter = std::min<int64_t>(parameter * 10 + (*p_ - '0'), int64_t{INT32_MAX} + 1);
        ++p_;
      }
      if (negative) parameter = -parameter;
      // After negation INT32_MIN survives exactly; "99999999999" ends as INT32_MAX.
      parameter = std::clamp<int64_t>(parameter, INT32_MIN, INT32_MAX);
      // One space ends the control word and belongs to it; any further spaces are text.
      if (p_ < end_ && *p_ == ' ') ++p_;
      Keyword(std::string_view(reinterpret_cast<const char*>(start),
                               static_cast<size_t>(wordEnd - start)),
              hasParameter, static_cast<int32_t>(parameter));
    } else {
      // Control symbols such as "\'", "\*" or "\{" are one byte long and take no parameter.
      ++p_;
      Keyword(std::string_view(reinterpret_cast<const char*>(start), 1), false, 0);
    }
  }

  void Keyword(std::string_view word, bool hasParameter, int32_t parameter) {
    // A \* applies only to the keyword right after it, so it is cleared before that keyword is
    // handled.
    const bool ignorable = ignorable_;
    ignorable_ = false;
    const TRtfKeyword* keyword = FindKeyword(word);
    GroupState& s = Top();
    // An unknown destination marked with \* drops its whole group; other unknown words are
    // ignored.
    if (!keyword) {
      if (ignorable) s.destination = dSkip;
      return;
    }
    switch (keyword->kind) {
      case TRtfKeywordKind::kCharacter:
        if (skip_ > 0)
          --skip_;
        else
          Char(keyword->index);
        break;
      // In body text the keyword's defaultValue is emitted as a UTF-16 unit; elsewhere its index
      // byte goes to the destination.
      case TRtfKeywordKind::kUnicodeCharacter:
        if (skip_ > 0)
          --skip_;
        else if (s.destination == dNormal)
          UnicodeChar(static_cast<char16_t>(keyword->defaultValue));
        else
          Char(keyword->index);
        break;
      case TRtfKeywordKind::kDestination: ChangeDestination(keyword->index); break;
      case TRtfKeywordKind::kProperty: {
        // A parameter in the data is ignored when useDefault is set.
        const int32_t value =
            keyword->useDefault || !hasParameter ? keyword->defaultValue : parameter;
        // EmitPending reads the font only at flush time, so a run must be ended before a property
        // that changes its state takes effect.
        if (keyword->flushClass == 1 && s.destination == dNormal) Flush(kNoBreak);
        Property(keyword->index, value);
        break;
      }
      case TRtfKeywordKind::kSpecial:
        if (keyword->index == kSpecialBinary) {
          // A missing, zero or negative \bin count takes no bytes.
          binaryLeft_ = hasParameter && parameter > 0 ? static_cast<uint64_t>(parameter) : 0;
        } else if (keyword->index == kSpecialHex) {
          // In dSkip and dAlternate the \' is ignored; its two digits then reach Step as ordinary
          // bytes and are dropped there.
          if (s.destination != dSkip && s.destination != dAlternate) {
            hexDigits_ = 2;
            hexValue_ = 0;
          }
        } else if (s.destination != dSkip) {
          // Any other special keyword, \* among them, marks the next keyword as ignorable unless
          // the group is already skipped.
          ignorable_ = true;
        }
        break;
    }
  }

  // A byte of text for the current destination.
  void Char(uint8_t c) {
    // Destinations that keep no text discard the byte.
    switch (Top().destination) {
      case dNormal: Text(c); break;
      case dFontTable: fonts_.NameChar(c); break;
      case dFieldInstruction:
        if (Top().field >= 0) fields_[static_cast<size_t>(Top().field)].instruction += static_cast<char>(c);
        break;
      case dPicture: PictureByte(c, false); break;
      default: break;
    }
  }

  // ---- groups and destinations -----------------------------------------------------------------

  void CloseGroup() {
    // A "}" while only the base state is left closes no group.
    if (stack_.size() == 1) {
      result_ = TRtfReadResult::kUnbalancedClose;
      return;
    }
    skip_ = 0;
    // A copy is taken because pop_back below ends the element's lifetime.
    const GroupState closing = stack_.back();
    const GroupState& outer = stack_[stack_.size() - 2];
    // The group's last run is flushed while its own font and hidden state still apply.
    if (closing.destination == dNormal) Flush(kNoBreak);
    // A destination is finished only by the group that set it; subgroups that inherited it close
    // without finishing it.
    if (closing.destination != outer.destination) {
      switch (closing.destination) {
        case dFontTable: fonts_.FinishTable(); break;
        case dPicture: FinishPicture(outer.destination); break;
        case dFieldInstruction: FinishFieldInstruction(closing.field); break;
        default: break;
      }
    }
    // Leaving the footnote body restores the position saved in Footnote for the text after the
    // note.
    if (closing.inFootnote && !outer.inFootnote) {
      builder_.EndNoteBody();
      pending_ = notePending_;
    }
    // Fields opened in the closing group lie above the outer group's innermost field and are
    // dropped.
    while (static_cast<int32_t>(fields_.size()) > stack_[stack_.size() - 2].field + 1)
      fields_.pop_back();
    stack_.pop_back();
    // The outermost document group has closed; Run stops here.
    if (stack_.size() == 1) ended_ = true;
  }

  // Switches the current group's destination for a destination keyword.
  void ChangeDestination(uint8_t which) {
    GroupState& s = Top();
    // dSkip cannot be left from inside its group; only the alternate body can leave dAlternate.
    if (s.destination == dSkip) return;
    if (s.destination == dAlternate && which != kDestAlternateBody) return;
    // A nested list destination is kept only inside its expected parent: \listlevel inside \list
    // gives dListLevel, anywhere else dSkip.
    auto inside = [&](Destination parent, Destination child) {
      s.destination = s.destination == parent ? child : dSkip;
    };
    switch (which) {
      case kDestSkip:
      case kDestObjectData: s.destination = dSkip; break;
      case kDestFontTable: s.destination = dFontTable; break;
      case kDestColorTable: s.destination = dColorTable; break;
      case kDestStyleSheet: s.destination = dStyleSheet; break;
      // A picture inside a picture ends the read with an error; each picture starts from a fresh
      // state.
      case kDestPicture:
        if (s.destination == dPicture) {
          result_ = TRtfReadResult::kBadPicture;
          return;
        }
        picture_ = Picture{};
        s.destination = dPicture;
        break;
      case kDestShapePicture: s.inShapePicture = true; break;
      // Once a picture from a shape-picture group has been inserted, nonshape-picture groups are
      // dropped until the read ends.
      case kDestNonShapePicture:
        if (shapePictureInserted_) s.destination = dSkip;
        break;
      case kDestObject: break;
      case kDestResult: s.destination = dNormal; break;
      case kDestNestTableProps:
        s.destination = dNormal;
        s.inNestedProps = true;
        break;
      case kDestField:
        fields_.emplace_back();
        s.field = static_cast<int32_t>(fields_.size() - 1);
        s.destination = dField;
        break;
      case kDestFieldInstruction:
        if (s.destination == dField) s.destination = dFieldInstruction;
        break;
      // Sequence fields drop their result, since FinishFieldInstruction has already inserted their
      // label.
      case kDestFieldResult:
        s.destination = s.field >= 0 && fields_[static_cast<size_t>(s.field)].skipResult
                            ? dSkip
                            : dNormal;
        break;
      case kDestBookmarkStart: s.destination = dBookmark; break;
      case kDestFootnote: Footnote(); break;
      case kDestOldList: s.destination = dOldList; break;
      case kDestOldListText: inside(dOldList, dOldListText); break;
      case kDestListTable: s.destination = dListTable; break;
      case kDestList: inside(dListTable, dList); break;
      case kDestListName: inside(dList, dListOther); break;
      case kDestListLevel: inside(dList, dListLevel); break;
      case kDestLevelText: inside(dListLevel, dLevelText); break;
      case kDestLevelNumbers: inside(dListLevel, dListOther); break;
      case kDestListOverrideTable: s.destination = dListOverrideTable; break;
      case kDestListOverride: inside(dListOverrideTable, dListOverride); break;
      case kDestListOverrideLevel: inside(dListOverride, dListOverrideLevel); break;
      case kDestAlternate: s.destination = dAlternate; break;
      case kDestAlternateBody: inside(dAlternate, dNormal); break;
      default: break;
    }
  }

  // A footnote body goes into a note of its own; the text before it is flushed first so that it
  // stays in the document.
  void Footnote() {
    GroupState& s = Top();
    // A note inside a note, or one outside body text, is dropped.
    if (s.inFootnote || s.destination != dNormal) {
      s.destination = dSkip;
      return;
    }
    SyncTables();
    Flush(kNoBreak);
    // When StartNoteBody returns true, the note's reference continues the current paragraph.
    if (builder_.StartNoteBody(pending_)) pending_ = rpContinue;
    // Restored by CloseGroup for the text that follows the note.
    notePending_ = pending_;
    pending_ = rpNewParagraph;
    Top().inFootnote = true;
  }

  // ---- properties ------------------------------------------------------------------------------

  void Property(uint8_t which, int32_t value) {
    GroupState& s = Top();
    const bool normal = s.destination == dNormal;
    switch (which) {
      case kPropU: UnicodeProperty(value); break;
      case kPropUc: s.fallback = std::max(0, value); break;
      case kPropHidden: s.hidden = value != 0; break;
      // \plain makes text visible again and selects the default font.
      case kPropPlain:
        s.hidden = false;
        s.font = fonts_.Default();
        break;
      // \pard leaves the table and the list; the next text is synced to table level 0.
      case kPropPard:
        s.inTable = false;
        s.nesting = 1;
        s.list = 0;
        break;
      case kPropFont:
      case kPropFontCharset:
      case kPropDefaultFont: FontProperty(which, value); break;
      case kPropAnsiCodePage:
        // Only a positive \ansicpg replaces the code page.
        if (value > 0) documentCodePage_ = static_cast<unsigned>(value);
        break;
      case kPropPage:
        if (normal) {
          Flush(kNoBreak);
          builder_.PageBreak();
        }
        break;
      case kPropInTable:
      case kPropNestingLevel:
      case kPropCell:
      case kPropRow:
      case kPropLastRow:
      case kPropRowDefaults:
      case kPropCellMerged:
      case kPropCellBoundary: TableProperty(which, value); break;
      case kPropNoteReference:
        // A reference is placed only in visible body text outside a note.
        if (normal && !s.inFootnote && !Hidden()) {
          // The text before the mark is flushed so that it comes before the reference.
          SyncTables();
          Flush(kNoBreak);
          builder_.NoteReference(pending_);
          pending_ = rpContinue;
        }
        break;
      case kPropEndnote:
        // \endnote applies only inside a footnote body, converting the current note.
        if (s.inFootnote) builder_.MakeEndnote();
        break;
      case kPropList: s.list = value; break;
      case kPropPictureEmf: SetPictureFormat(TPictureFormat::kEmf); break;
      case kPropPicturePng: SetPictureFormat(TPictureFormat::kPng); break;
      case kPropPictureJpeg: SetPictureFormat(TPictureFormat::kJpeg); break;
      case kPropPictureWmf: SetPictureFormat(TPictureFormat::kWmf); break;
      case kPropPictureDib: SetPictureFormat(TPictureFormat::kDib); break;
      case kPropPictureBitmap: SetPictureFormat(TPictureFormat::kBitmap); break;
      case kPropPictureOther: SetPictureFormat(TPictureFormat::kOther); break;
      default: break;
    }
  }

  // In the font table \fN and \fcharsetN describe an entry; elsewhere \fN selects a font.
  void FontProperty(uint8_t which, int32_t value) {
    GroupState& s = Top();
    // The default font is set in every destination.
    if (which == kPropDefaultFont) {
      fonts_.SetDefault(value);
    } else if (s.destination != dFontTable) {
      if (which == kPropFont) s.font = value;
    } else if (which == kPropFont) {
      fonts_.SelectEntry(value);
    } else {
      fonts_.SetCharset(value);
    }
  }

  void TableProperty(uint8_t which, int32_t value) {
    GroupState& s = Top();
    const bool normal = s.destination == dNormal;
    switch (which) {
      case kPropInTable: s.inTable = true; break;
      case kPropNestingLevel:
        // NestingLevel clamps the value to 0..64; \itap0 leaves inTable as it was.
        s.nesting = TRtfTables::NestingLevel(value);
        if (value > 0) s.inTable = true;
        break;
      // Cell and row ends count only in body text outside notes.
      case kPropCell:
        if (normal && !s.inFootnote) EndCell();
        break;
      case kPropRow:
        if (normal && !s.inFootnote) EndRow();
        break;
      // Row definition keywords such as \trowd, \lastrow and \cellx go to the row being defined.
      default:
        if (normal) tables_.RowProperty(which, value, s.inNestedProps);
        break;
    }
  }

  void UnicodeProperty(int32_t value) {
    const auto c = static_cast<char16_t>(static_cast<uint32_t>(value) & 0xFFFF);
    GroupState& s = Top();
    if (s.destination == dNormal) {
      skip_ = s.fallback;
      UnicodeChar(c);
    } else if ((s.destination == dFontTable || s.destination == dFieldInstruction) &&
               s.fallback > 0) {
      skip_ = s.fallback;
      for (char b : UnicodeToAnsi(documentCodePage_, std::u16string_view(&c, 1)))
        Char(static_cast<uint8_t>(b));
    }
  }

  // ---- text and runs ---------------------------------------------------------------------------

  void Text(uint8_t c) {
    SyncTables();
    // Tab, NUL, CR and LF end the pending run; CR gives a new line and LF a new paragraph.
    switch (c) {
      case '\t':
        Flush(kNoBreak);
        if (!Hidden()) {
          builder_.Add(TRtfItemKind::kTab, 0, 0, 0, false, pending_);
          pending_ = rpContinue;
        }
        break;
      case 0: Flush(kNoBreak); break;
      case 13: Flush(rpNewLine); break;
      case 10: Flush(rpNewParagraph); break;
      default:
        BeginText(false);
        arena_.push_back(static_cast<char>(c));
        break;
    }
  }

  void AppendText(const uint8_t* text, size_t length) {
    SyncTables();
    BeginText(false);
    arena_.append(reinterpret_cast<const char*>(text), length);
    // A run is flushed once it passes kMaxRun; the next bytes start a new run.
    if (arena_.size() - pendingStart_ > kMaxRun) Flush(kNoBreak);
  }

  void UnicodeChar(char16_t c) {
    SyncTables();
    BeginText(true);
    // Unicode runs are stored in the arena as UTF-16, low byte first, two bytes per unit.
    arena_.push_back(static_cast<char>(c & 0xFF));
    arena_.push_back(static_cast<char>(c >> 8));
  }

  // Single-byte and Unicode text never share a run.
  void BeginText(bool unicode) {
    // The first byte of a run fixes the run's kind and may bring a list marker before it.
    if (arena_.size() == pendingStart_) {
      MaybeListMarker();
      pendingUnicode_ = unicode;
    } else if (pendingUnicode_ != unicode) {
      Flush(kNoBreak);
      pendingUnicode_ = unicode;
    }
  }

  void MaybeListMarker() {
    // A marker goes only at the start of a visible paragraph in a list, outside notes.
    if (pending_ != rpNewParagraph || Top().list <= 0 || Hidden() || builder_.InNoteBody()) return;
    builder_.Add(TRtfItemKind::kListMarker, 0, 0, 0, false, pending_);
    pending_ = rpContinue;
  }

  // Ends the pending run. A dropped hidden run adds nothing and leaves the position alone, but a
  // paragraph or line end inside hidden text still ends the line.
  void Flush(int breakKind) {
    // Flush adds one run, or just records a break.
    const bool empty = arena_.size() == pendingStart_;
    // With nothing pending, a break is only recorded. If a break is already pending, an empty run
    // is added below, so two LF in a row keep a blank paragraph.
    if (empty && (pending_ == rpContinue || breakKind == kNoBreak)) {
      if (breakKind != kNoBreak) pending_ = static_cast<TRtfPosition>(breakKind);
      return;
    }
    // Hidden text is cut from the arena; its break still stands.
    if (Hidden()) {
      arena_.resize(pendingStart_);
      if (breakKind != kNoBreak) pending_ = static_cast<TRtfPosition>(breakKind);
      return;
    }
    EmitPending();
    pending_ = breakKind == kNoBreak ? rpContinue : static_cast<TRtfPosition>(breakKind);
  }

  void EmitPending() {
    const size_t offset = pendingStart_;
    size_t length = arena_.size() - offset;
    bool unicode = pendingUnicode_;
    const int charset = CurrentCharset();
    uint16_t style = 0;
    // With no font table, Unicode is converted at once through the document code page and the run
    // becomes single-byte.
    if (charset < 0) {
      // Without a font table the run takes the document code page at once.
      if (unicode) {
        std::u16string wide;
        for (size_t i = offset; i + 1 < arena_.size(); i += 2)
          wide.push_back(static_cast<char16_t>(static_cast<uint8_t>(arena_[i]) |
                                               (static_cast<uint8_t>(arena_[i + 1]) << 8)));
        arena_.resize(offset);
        arena_ += UnicodeToAnsi(documentCodePage_, wide);
        length = arena_.size() - offset;
        unicode = false;
      }
    } else {
      style = StyleRun(charset, offset, length, unicode);
    }
    // Only single-byte runs are passed as mergeable.
    AddRun(offset, length, style, !unicode);
  }

  // A font's run in Windows-1252 where the font is a PC or Macintosh one; the run's style.
  uint16_t StyleRun(int charset, size_t offset, size_t length, bool unicode) {
    // Single-byte text is translated in place before the style lookup.
    if (!unicode) TranslateToWindows1252(charset, arena_.data() + offset, length);
    // Charsets 254 and 77 are looked up as charset 0, since their text has just been translated.
    return styles_.Find(static_cast<uint8_t>(charset == 254 || charset == 77 ? 0 : charset),
                        unicode);
  }

  void AddRun(size_t offset, size_t length, uint16_t style, bool mergeable) {
    builder_.Add(TRtfItemKind::kText, offset, length, style, mergeable, pending_);
    // Inside a note body the run's bytes are removed from the arena once added; the next run
    // starts at the arena's end either way.
    if (builder_.InNoteBody()) arena_.resize(offset);
    pendingStart_ = arena_.size();
  }

  // An item of its own (picture, sequence value, symbol) at the pending position.
  bool BeginItem() {
    // The pending text is flushed so that the item comes after it.
    SyncTables();
    Flush(kNoBreak);
    // False while the text is hidden: the caller then adds nothing.
    return !Hidden();
  }

  // The paragraph's table level against the open tables: tables are started or ended to match.
  void SyncTables() {
    const GroupState& s = Top();
    if (s.inFootnote) return;
    // A paragraph outside a table targets depth 0, so leaving a table closes all open tables.
    const size_t target = s.inTable ? s.nesting : 0;
    // Nothing to do when the open tables already match the target depth.
    if (target == tables_.Open()) return;
    Flush(kNoBreak);
    tables_.OpenTo(target);
    pending_ = rpNewParagraph;
  }

  void EndCell() {
    SyncTables();
    // \cell and \row with no open table are ignored.
    if (tables_.Open() == 0) return;
    Flush(kNoBreak);
    tables_.EndCell();
    pending_ = rpNewParagraph;
  }

  void EndRow() {
    SyncTables();
    if (tables_.Open() == 0) return;
    Flush(kNoBreak);
    tables_.EndRow(Top().inNestedProps);
    pending_ = rpNewParagraph;
  }

  // ---- fonts -----------------------------------------------------------------------------------

  // Character set of the current font; -1 while the font table is empty.
  int CurrentCharset() { return fonts_.Charset(Top().font); }

  // ---- pictures --------------------------------------------------------------------------------

  void SetPictureFormat(TPictureFormat format) {
    if (Top().destination == dPicture) picture_.format = format;
  }

  // Hex picture data is decoded in pairs: "8" then "9" give byte 0x89.
  void PictureByte(uint8_t c, bool binary) {
    if (picture_.ended) return;
    // Any non-hex byte, a space among them, ends the picture data.
    if (!binary) {
      const int v = HexValue(c);
      if (v < 0) {
        picture_.ended = true;
        return;
      }
      if (picture_.nibble < 0) {
        picture_.nibble = v;
        return;
      }
      c = static_cast<uint8_t>(picture_.nibble * 16 + v);
      picture_.nibble = -1;
    }
    // The header fills at most kPictureHeaderBytes bytes, since the picture ends when it is full.
    picture_.header[picture_.size++] = c;
    if (picture_.size == kPictureHeaderBytes) picture_.ended = true;
  }

  // Data its decoder would reject inserts nothing; the text around it is still read.
  void FinishPicture(Destination outer) {
    // Data whose header does not fit its format adds nothing.
    if (!PictureHeaderFits(picture_.format, picture_.header, picture_.size)) return;
    // Only pictures whose group lies directly in body text are inserted.
    if (outer != dNormal || !PictureIsInserted(picture_.format)) return;
    if (BeginItem()) {
      builder_.Add(TRtfItemKind::kPicture, 0, 0, 0, false, pending_);
      pending_ = rpContinue;
    }
    // The flag is set even when the picture was hidden, so the alternate picture is still dropped.
    if (Top().inShapePicture) shapePictureInserted_ = true;
  }

  // ---- fields ----------------------------------------------------------------------------------

  void FinishFieldInstruction(int32_t index) {
    // An instruction group outside any field has nothing to finish.
    if (index < 0) return;
    Field& field = fields_[static_cast<size_t>(index)];
    const TFieldInstruction instruction = ParseFieldInstruction(field.instruction);
    switch (instruction.kind) {
      case TFieldKind::kSymbol:
        if (instruction.symbol) Symbol(*instruction.symbol, instruction.symbolFont);
        break;
      case TFieldKind::kSequence: {
        field.skipResult = true;
        // Each name has its own counter, starting at 0, so the first label is 1.
        int64_t& value = sequences_[instruction.sequenceName];
        // A restart value replaces the count; otherwise it counts up and stops at INT32_MAX.
        value = instruction.restart ? *instruction.restart : std::min<int64_t>(value + 1, INT32_MAX);
        const std::string label = FormatNumber(value, instruction.format);
        // Hidden sequence fields still advance their counter but insert nothing.
        if (!BeginItem()) break;
        const size_t offset = arena_.size();
        arena_ += label;
        builder_.Add(TRtfItemKind::kSequence, offset, label.size(), 0, false, pending_);
        // As in AddRun, a label in a note body leaves the arena once it is added.
        if (builder_.InNoteBody()) arena_.resize(offset);
        pendingStart_ = arena_.size();
        pending_ = rpContinue;
        break;
      }
      default: break;  // INCLUDEPICTURE and IMPORT insert nothing; others show their result
    }
  }

  void Symbol(uint8_t code, const std::string& fontName) {
    if (!BeginItem()) return;
    int charset = -1;
    // These two font names are read with charset 2; for other names the table's entry is used, or
    // else the current font.
    if (fontName == "Symbol" || fontName == "Wingdings") {
      charset = 2;
    } else {
      charset = fonts_.CharsetNamed(fontName);
      if (charset < 0) charset = CurrentCharset();
    }
    const size_t offset = arena_.size();
    arena_.push_back(static_cast<char>(code));
    // Without any charset the symbol byte gets style 0 and is not translated.
    const uint16_t style = charset >= 0 ? StyleRun(charset, offset, 1, false) : 0;
    AddRun(offset, 1, style, true);
    pending_ = rpContinue;
  }

  // ---- state -----------------------------------------------------------------------------------

  const uint8_t* begin_;
  const uint8_t* p_;
  const uint8_t* end_;
  std::string& arena_;
  TTextStyleTable& styles_;
  TRtfBuilder builder_;
  TRtfTables tables_;
  const TRtfReadSettings& settings_;

  // One GroupState per open group; the bottom entry stands for the text outside all groups.
  std::vector<GroupState> stack_;
  TRtfReadResult result_ = TRtfReadResult::kOk;
  bool ended_ = false;

  size_t pendingStart_;  // the pending run is the arena's tail from here
  bool pendingUnicode_ = false;
  // Position of the next item against the previous one: continue, new line or new paragraph.
  TRtfPosition pending_ = rpNewParagraph;
  TRtfPosition notePending_ = rpContinue;

  int32_t skip_ = 0;
  // Bytes left of the current \bin block.
  uint64_t binaryLeft_ = 0;
  // Hex digits still expected after \'.
  int hexDigits_ = 0;
  int hexValue_ = 0;
  // Set by \* for the next keyword only.
  bool ignorable_ = false;
  unsigned documentCodePage_;

  TRtfFontTable fonts_;

  Picture picture_;
  bool shapePictureInserted_ = false;
  // Fields of the open groups; GroupState::field indexes into it.
  std::vector<Field> fields_;
  // Counters of sequence fields, by name, for the whole read.
  std::unordered_map<std::string, int64_t> sequences_;
};

}  // namespace

// Turns allocation and length failures into kBuildFailure.
TRtfReadResult ReadRtf(std::string_view data, TRtfDocument& document, TTextStyleTable& styles,
                       const TRtfReadSettings& settings, size_t* end) {
  try {
    Reader reader(data, document, styles, settings);
    const TRtfReadResult result = reader.Run();
    // Set after Run whatever its result, but not when an exception was thrown.
    if (end) *end = reader.Consumed();
    return result;
  } catch (const std::bad_alloc&) {
    return TRtfReadResult::kBuildFailure;
  } catch (const std::length_error&) {
    return TRtfReadResult::kBuildFailure;
  }
}

}  // namespace richtext
