#include "import/gaeb_parser.h"

#include <exception>
#include <memory>

#include "document/json_const.h"
#include "import/data_line_stack.h"
#include "import/gaeb90_reader.h"
#include "import/tagged_reader.h"
#include "import/xml_reader.h"
#include "platform/files.h"
#include "support/support.h"

namespace import {

void TGAEBParser::Execute(const std::string& FileName, const std::string& Kind,
                          document::TSendOptions /*Options*/, uint8_t /*ParseOption*/) {
  if (support::FileIsPresent(FileName))
    TCustomTextParser::Execute(FileName, Kind, document::soSendToHost, 0);
}

void TGAEBParser::Parse(const std::string& FileName, std::vector<std::string>& /*Lines*/,
                        const std::string& Kind, uint8_t /*ParseOption*/) {
  using document::kSectionOrder;
  using document::TJSON;
  namespace Key = document::UJSONConst;
  Parsed = true;
  GetImport().SetDescription(Kind);
  auto stack = std::make_unique<TDXFDataStack>();
  std::vector<std::string> headerLines;

  TJSON::SetFlag(kSectionOrder, Key::Order::NettoPrices, true);
  TJSON::SetFlag(kSectionOrder, Key::Import::TaxImport, false);
  TJSON::SetFlag(kSectionOrder, Key::Import::UpdateParts, false);
  TJSON::SetFlag(kSectionOrder, Key::Import::AppendMode, true);
  std::string value;
  // Asked as it always was, so the host sees the same requests; no text here takes the font.
  ReadSetting("DEFAULTFONT", value);
  ReadSetting("TAXH", value);
  stack->TaxRate = static_cast<double>(support::TextToFloatOrZero(value));

  try {
    std::unique_ptr<platform::FileBytes> file = support::OpenFileBytes(FileName);
    const std::string_view text = file->View();
    FormatKind = TDXFDataStack::DetectFormatOfText(text, AcceptXML);
    Detected = true;
    if (FormatKind == kFormatXML || FormatKind == kFormatNotGAEB)
      throw std::runtime_error("Format nicht unterst\xFCtzt.");
    // Those two readers never return to an entry they have left.
    stack->WriteWhenLeft = FormatKind == kFormatGAEB90 || FormatKind == kFormatTagged;
    // The XML reader can change a category after its items, but says when it leaves an entry.
    stack->WriteWhenDone = FormatKind == kFormatGAEBXML;
    // The parts' text is about as long as the file at most (less for XML's markup).
    TJSON::ExpectPartsText(text.size());
    if (FormatKind == kFormatGAEB90)
      CollectGAEB90(*stack, text, headerLines, file.get());
    else if (FormatKind == kFormatTagged)
      CollectTaggedGAEB(*stack, text, headerLines, file.get());
    else
      CollectGAEBXML(*stack, text, headerLines, file.get());
    support::ThrowIfCut(*file, FileName);
    file.reset();
    EmitDataLines(*stack);
    PartCount = stack->Count();
    std::string header;
    for (const std::string& line : headerLines) {
      header += line;
      header += "\r\n";
    }
    TJSON::SetText(kSectionOrder, Key::Order::HeaderText, header);
  } catch (const std::exception& e) {
    // Entries may have gone into the document while the file was read; a failed import sends
    // none of them, as it always did.
    TJSON::DropParts();
    ShowMessage(e.what());
  }
}

}  // namespace import
