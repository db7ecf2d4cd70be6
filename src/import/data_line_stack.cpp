#include "import/data_line_stack.h"

#include "import/gaeb90_reader.h"
#include "import/text_tools.h"

namespace import {

std::unique_ptr<TDataLineStack> TDXFDataStack::Fresh() {
  return Spare ? std::move(Spare) : std::make_unique<TDataLineStack>();
}

TDataLineStack* TDXFDataStack::Push(std::unique_ptr<TDataLineStack> record) {
  if (WriteWhenLeft && !Entries.empty()) {
    EmitDataLine(*Entries.back());
    // Emptied, the record keeps the room its texts had: the next entry fills it without
    // allocating again.
    TDataLineStack& left = *Entries.back();
    for (std::string* text : {&left.TypLine, &left.Position, &left.Quantity, &left.Unit,
                              &left.ShortText, &left.Number, &left.LongText, &left.TaxRate,
                              &left.Price})
      text->clear();
    Spare = std::move(Entries.back());
    ++Written;
    Entries.back() = std::move(record);
  } else {
    if (WriteWhenDone) Finished.push_back(false);
    Entries.push_back(std::move(record));
  }
  return Entries.back().get();
}

void TDXFDataStack::Done(size_t index) {
  if (!WriteWhenDone) return;
  Finished[index - Written] = true;
  while (Flushed < Entries.size() && Finished[Flushed]) {
    EmitDataLine(*Entries[Flushed]);
    Entries[Flushed].reset();
    ++Flushed;
  }
  if (Flushed == Entries.size()) AllWritten();
}

void TDXFDataStack::AllWritten() {
  Written += Entries.size();
  Entries.clear();
  Finished.clear();
  Flushed = 0;
}

TDataLineMaker::TDataLineMaker(TDXFDataStack& stack)
    : Stack(stack), TaxRateText(FormatTwoDecimals(stack.TaxRate)) {}

TDataLineStack* TDataLineMaker::NewDataLine(bool isPosition) {
  std::unique_ptr<TDataLineStack> record = Stack.Fresh();
  record->TypLine = isPosition ? "" : "-";
  if (isPosition) record->TaxRate = TaxRateText;
  return Stack.Push(std::move(record));
}

uint8_t TDXFDataStack::DetectFormatOfText(std::string_view text, bool AcceptXML) {
  std::string_view first = text.substr(0, text.find_first_of("\r\n"));
  if (first.find("#begin[GAEB]") != std::string_view::npos) return kFormatTagged;
  if (first.find("<?xml versi") != std::string_view::npos)
    return AcceptXML ? kFormatGAEBXML : kFormatXML;
  // UTF-16 XML: its first line is full of NUL bytes and would pass for GAEB 90.
  using namespace std::string_view_literals;
  if (AcceptXML && (text.substr(0, 12) == "\xFF\xFE<\0?\0x\0m\0l\0"sv ||
                    text.substr(0, 12) == "\xFE\xFF\0<\0?\0x\0m\0l"sv))
    return kFormatGAEBXML;
  // Documents dropped by mistake: a PDF's object lines ("21 0 obj") and the bytes of a packed
  // office file can start like records, but no bill starts with their signatures.
  for (const std::string_view signature :
       {"%PDF-"sv, "PK\x03\x04"sv, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"sv})
    if (text.substr(0, signature.size()) == signature) return kFormatNotGAEB;
  // A letter or an empty file would otherwise pass for a bill without entries. A bill's first
  // line is a record as a rule, so this seldom reads further.
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    if (IsGAEB90Record(text.substr(start, end - start))) return kFormatGAEB90;
    start = end + 1;  // the LF of a CR LF starts an empty line, which is no record
  }
  return kFormatNotGAEB;
}

}  // namespace import
