#include <string>
#include <string_view>

#include "document/json_const.h"
#include "document/json_import.h"
#include "import/data_line_stack.h"
#include "import/text_tools.h"
#include "support/support.h"

namespace import {

using document::CompactText;
using document::TkxJSONstring;
using document::TJSON;
using document::TZVJSON;

namespace {

namespace Key = document::UJSONConst::Part;

// The keys are ASCII, so their letters are their code units: no code page is asked.
CompactText KeyText(std::string_view ascii) {
  return CompactText(std::u16string(ascii.begin(), ascii.end()));
}

// A fresh part holds no member yet and its keys are distinct, so appending gives what a by-name
// setter would, without the name lookup and without converting the key on every entry.
void Append(TZVJSON& part, const CompactText& key, std::string_view value) {
  part.AddMember(CompactText(key), TkxJSONstring::Make(CompactText::FromAnsi(value)));
}

}  // namespace

void EmitDataLine(const TDataLineStack& line, TZVJSON* place) {
  static const CompactText kTypLine = KeyText(Key::TypLine), kPosition = KeyText(Key::Position),
                           kUnit = KeyText(Key::Unit), kQuantity = KeyText(Key::Quantity),
                           kDescription1 = KeyText(Key::Description1),
                           kNumber = KeyText(Key::Number), kTaxRate = KeyText(Key::TaxRate),
                           kPrice = KeyText(Key::Price), kLongText = KeyText(Key::LongText);
  static std::string flattened;
  const std::string_view text = Flattened(support::TrimView(line.ShortText), flattened);
  const bool withLongText = line.LongText != text;
  TZVJSON& part = place != nullptr ? *place : *TJSON::AddPart();
  part.ReserveMembers(withLongText ? 9 : 8);
  Append(part, kTypLine, line.TypLine);
  Append(part, kPosition, line.Position);
  Append(part, kUnit, line.Unit);
  Append(part, kQuantity, line.Quantity);
  Append(part, kDescription1, text);
  Append(part, kNumber, line.Number);
  Append(part, kTaxRate, line.TaxRate);
  Append(part, kPrice, line.Price);
  if (withLongText) Append(part, kLongText, line.LongText);
}

void EmitDataLines(TDXFDataStack& Stack) {
  for (size_t i = 0; i < Stack.Entries.size(); ++i) {
    std::unique_ptr<TDataLineStack>& line = Stack.Entries[i];
    if (line == nullptr) continue;  // done and written
    EmitDataLine(*line, i < Stack.Places.size() ? Stack.Places[i] : nullptr);
    line.reset();
  }
  Stack.Written += Stack.Entries.size();
  Stack.Entries.clear();
  Stack.Places.clear();
}

}  // namespace import
