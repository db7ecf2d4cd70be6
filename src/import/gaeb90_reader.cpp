#include "import/gaeb90_reader.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "document/ansi_tables.h"
#include "import/oz_mask.h"
#include "import/text_tools.h"
#include "platform/files.h"
#include "platform/locale.h"
#include "support/support.h"

namespace import {
namespace {

std::string Converted(std::string_view oem) {
  std::string out;
  document::AppendOemAsAnsi(out, oem);
  return out;
}

// Into a text of an entry: a record emptied for reuse keeps its room.
void ConvertInto(std::string& text, std::string_view oem) {
  text.clear();
  document::AppendOemAsAnsi(text, oem);
}

// Runs of three and of two blanks become one, in that order, as the records' texts always were.
void ShrinkBlanks(std::string& text) {
  support::ReplaceAllText(text, "   ", " ");
  support::ReplaceAllText(text, "  ", " ");
}

// A fixed field with the decimal separator set before its last `decimals` characters.
std::string WithSeparator(std::string_view field, size_t decimals, char separator) {
  std::string out;
  if (field.size() > decimals) out = field.substr(0, field.size() - decimals);
  out += separator;
  out += field.size() >= decimals ? field.substr(field.size() - decimals) : field;
  return out;
}

class TGAEB90Reader {
 public:
  TGAEB90Reader(TDXFDataStack& stack) : Entries(stack) {}

  void Line(std::string_view line);
  void Finish(std::vector<std::string>& headerLines);

 private:
  TDataLineStack* NewDataLine(bool isPosition);
  void AddHeaderLine(std::string_view trimmed);
  void AppendLongText(std::string_view oemData);
  void GroupHeading(std::string_view data);
  void PositionRecord(std::string_view line);
  void PriceRecord(std::string_view line);
  bool ShortTextIs(std::string_view text) const;
  void SettleShortText();

  TDataLineMaker Entries;
  TOZMask Mask;
  std::vector<std::string> HeaderLines;  // in the file's OEM code page
  TDataLineStack* Current = nullptr;
  bool CurrentIsGroup = false;  // the current entry was made by a "11" record
  // The current entry's long text grows here and changes places with the entry's (empty) one
  // when the entry is left: the buffers go round between the entries and this, never copied.
  std::string Long;
  // A "26" record makes an empty short text a copy of the long text. The long text only grows
  // at its end after that, so the copy is kept as a prefix length until the entry is left;
  // alternating records can then not make the reading quadratic.
  bool ShortIsLongPrefix = false;
  size_t ShortPrefixLength = 0;
  // The ordinal number field of the record that made the current entry a position, as it
  // stood: a price record with the same field belongs to it without formatting it again.
  std::string PositionField;
};

TDataLineStack* TGAEB90Reader::NewDataLine(bool isPosition) {
  SettleShortText();
  PositionField.clear();
  Current = Entries.NewDataLine(isPosition);
  CurrentIsGroup = false;
  return Current;
}

void TGAEB90Reader::SettleShortText() {
  if (Current != nullptr) {
    if (ShortIsLongPrefix) Current->ShortText.assign(Long, 0, ShortPrefixLength);
    Current->LongText.swap(Long);
  }
  Long.clear();
  ShortIsLongPrefix = false;
}

bool TGAEB90Reader::ShortTextIs(std::string_view text) const {
  if (ShortIsLongPrefix)
    return ShortPrefixLength == text.size() &&
           std::string_view(Long).substr(0, ShortPrefixLength) == text;
  return Current->ShortText == text;
}

// Each header line ends in one blank, as the header always had them; empty ones are left out.
void TGAEB90Reader::AddHeaderLine(std::string_view trimmed) {
  if (trimmed.empty()) return;
  HeaderLines.emplace_back(trimmed);
  HeaderLines.back() += ' ';
}

void TGAEB90Reader::AppendLongText(std::string_view oemData) {
  // LongText is always trimmed; the append then keeps it so at the cost of the new part only.
  std::string& text = Long;
  text += ' ';
  document::AppendOemAsAnsi(text, oemData);
  TrimInPlace(text);
}

void TGAEB90Reader::GroupHeading(std::string_view data) {
  TDataLineStack* entry = NewDataLine(false);
  CurrentIsGroup = true;
  const std::string text = Converted(support::TrimView(data));
  const size_t numberEnd = text.find_first_not_of("0123456789. ");
  std::string number = text.substr(0, numberEnd);
  ShrinkBlanks(number);
  number = support::Trim(number);
  for (char& c : number)
    if (c == ' ') c = '.';
  entry->Position = Mask.FormatOZ(number);
  const size_t n = text.find('N');
  if (n != std::string::npos && n + 1 < text.size())
    entry->ShortText = text.substr(n + 1, 100);
  else
    entry->ShortText = "Gruppe";
}

void TGAEB90Reader::PositionRecord(std::string_view line) {
  TDataLineStack* entry = NewDataLine(true);
  PositionField = Columns(line, 3, 10);
  entry->Position = Mask.FormatItemOZ(PositionField);
  // A blank field is no quantity, not a separator between blanks.
  if (Columns(line, 24, 34).find_first_not_of(' ') != std::string_view::npos) {
    entry->Quantity = Columns(line, 24, 31);
    entry->Quantity += platform::DecimalSeparator();
    entry->Quantity += Columns(line, 32, 34);
  }
  ConvertInto(entry->Unit, Columns(line, 35, 38));
  entry->ShortText.clear();
  // An alternative ("A" in column 12) or a contingency without total ("E" in column 13) is
  // priced but not part of the bill's total: a line that keeps its figures but does not count.
  if (Columns(line, 12, 12) == "A" || Columns(line, 13, 13) == "E") entry->TypLine = "-";
}

void TGAEB90Reader::PriceRecord(std::string_view line) {
  const std::string_view field = Columns(line, 3, 10);
  if ((PositionField.empty() || field != PositionField) &&
      Mask.FormatItemOZ(field) != Current->Position)
    return;
  // Whether the first field holds a price is a question about the file, whatever the locale.
  const std::string_view first = Columns(line, 12, 23);
  const char separator = platform::DecimalSeparator();
  if (support::TextToFloatOrZero(WithSeparator(first, 3, ','), ',') != 0)
    Current->Price = WithSeparator(first, 3, separator);
  else
    Current->Price = WithSeparator(Columns(line, 25, 36), 2, separator);
}

void TGAEB90Reader::Line(std::string_view line) {
  if (line.size() > 73) line = line.substr(0, 73);  // columns past 73 are never read
  if (line.size() < 2) return;
  const std::string_view data = Columns(line, 3, 73);
  const char a = line[0], b = line[1];
  auto trimmed = [&data] { return support::TrimView(data); };
  if (a == '0') {
    switch (b) {
      case '0':
        Mask.ParseOZMask(data);
        PositionField.clear();  // formatted by the old mask
        break;
      case '1': case '2': case '3': case '4': AddHeaderLine(trimmed()); break;
      default: break;
    }
  } else if (a == 'T') {
    if (b == '1' || b == '9') AddHeaderLine(trimmed());
  } else if (a == '1') {
    switch (b) {
      case '0':
        if (!trimmed().empty()) ConvertInto(NewDataLine(false)->ShortText, trimmed());
        break;
      case '1': GroupHeading(data); break;
      case '2':
        if (!trimmed().empty() && Current != nullptr) {
          AppendLongText(trimmed());
          if (ShortTextIs("Gruppe")) {
            // LongText is trimmed already.
            Current->ShortText =
                support::ShortenText(Long.size() > 20 ? Long.substr(0, 21) : Long, 20);
            ShortIsLongPrefix = false;
          }
        }
        break;
      default: break;
    }
  } else if (a == '2') {
    switch (b) {
      case '0':
        // A remark text gets an entry of its own instead of running on in the position before
        // it; inside a group heading's text and in the header it stays where it is.
        if (Current != nullptr && !CurrentIsGroup) NewDataLine(false);
        break;
      case '1': PositionRecord(line); break;
      case '2': case '3':
        if (Current != nullptr) PriceRecord(line);
        break;
      case '5':
        if (Current != nullptr) {
          ConvertInto(Current->ShortText, trimmed());
          ShortIsLongPrefix = false;
        }
        break;
      case '6':
        if (Current == nullptr) {
          AddHeaderLine(trimmed());
        } else {
          AppendLongText(trimmed());
          const bool shortEmpty = ShortIsLongPrefix ? false : Current->ShortText.empty();
          if (shortEmpty && !Long.empty()) {
            ShortIsLongPrefix = true;
            ShortPrefixLength = Long.size();
          }
        }
        break;
      default: break;
    }
  } else if (a == '3') {
    if ((b == '1' || b == '3') && !trimmed().empty()) NewDataLine(false)->ShortText = "  ";
  }
}

void TGAEB90Reader::Finish(std::vector<std::string>& headerLines) {
  SettleShortText();
  for (std::string& line : HeaderLines) {
    line = Converted(line);
    ShrinkBlanks(line);
  }
  headerLines = std::move(HeaderLines);
}

}  // namespace

bool IsGAEB90Record(std::string_view line) {
  // The types TGAEB90Reader::Line reads; keep the two together.
  if (line.size() < 2) return false;
  const char a = line[0], b = line[1];
  switch (a) {
    case '0': return b >= '0' && b <= '4';
    case 'T': return b == '1' || b == '9';
    case '1': return b >= '0' && b <= '2';
    case '2': return b == '0' || b == '1' || b == '2' || b == '3' || b == '5' || b == '6';
    case '3': return b == '1' || b == '3';
    default: return false;
  }
}

void CollectGAEB90(TDXFDataStack& Stack, std::string_view text,
                   std::vector<std::string>& HeaderLines, platform::FileBytes* source) {
  TGAEB90Reader reader(Stack);
  support::ForEachLine(text, [&](std::string_view line) {
    reader.Line(line);
    if (source) source->Passed(static_cast<size_t>(line.data() - text.data()));
  });
  reader.Finish(HeaderLines);
}

}  // namespace import
