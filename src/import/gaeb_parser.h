// The importer for GAEB tender files in both supported forms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "import/custom_text_parser.h"

namespace import {

class TGAEBParser : public TCustomTextParser {
 public:
  // Runs only for a file that is present, always with {soSendToHost} and option 0.
  void Execute(const std::string& FileName, const std::string& Kind,
               document::TSendOptions Options, uint8_t ParseOption) override;
  void Parse(const std::string& FileName, std::vector<std::string>& Lines,
             const std::string& Kind, uint8_t ParseOption) override;

  uint8_t FormatKind = 0;
  // GAEB DA XML is read only where the host asks for it; otherwise refused as unsupported.
  bool AcceptXML = false;
  // What the last run came to, for the support log: whether the file was there to be read,
  // whether its form was found (then FormatKind holds it), and the parts the document got.
  bool Parsed = false;
  bool Detected = false;
  size_t PartCount = 0;
};

}  // namespace import
