#include <string>
#include <string_view>

#include "document/json_const.h"
#include "document/json_import.h"
#include "import/data_line_stack.h"
#include "import/text_tools.h"
#include "support/support.h"

namespace import {

using document::CompactText;
using document::TJSON;

namespace {

namespace Key = document::UJSONConst::Part;

// The keys are ASCII, so their letters are their code units: no code page is asked.
CompactText KeyText(std::string_view ascii) {
  return CompactText(std::u16string(ascii.begin(), ascii.end()));
}

}  // namespace

// A part is never changed once its entry is written, so it goes into the document as text at
// once: no tree of members is built only to be written and taken down again.
void EmitDataLine(const TDataLineStack& line) {
  static const CompactText kKeys[] = {
      KeyText(Key::TypLine),  KeyText(Key::Position), KeyText(Key::Unit),
      KeyText(Key::Quantity), KeyText(Key::Description1), KeyText(Key::Number),
      KeyText(Key::TaxRate),  KeyText(Key::Price),    KeyText(Key::LongText)};
  static std::string flattened;
  const std::string_view text = Flattened(support::TrimView(line.ShortText), flattened);
  const bool withLongText = line.LongText != text;
  const std::string_view values[] = {line.TypLine, line.Position, line.Unit,
                                     line.Quantity, text,          line.Number,
                                     line.TaxRate, line.Price,    line.LongText};
  TJSON::WritePart(kKeys, values, withLongText ? 9 : 8);
}

void EmitDataLines(TDXFDataStack& Stack) {
  for (std::unique_ptr<TDataLineStack>& line : Stack.Entries) {
    if (line == nullptr) continue;  // done and written
    EmitDataLine(*line);
    line.reset();
  }
  Stack.AllWritten();
}

}  // namespace import
