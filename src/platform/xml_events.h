// The system's XML parser as a stream of events: expat on POSIX, XmlLite on Windows. Texts are
// UTF-8 whatever the file's encoding. Hostile files are refused by both bodies alike: a document
// type declaration is an error (so no entity can be declared, nothing external is loaded and
// nothing expands), and so is nesting deeper than kXmlMaxDepth.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

inline constexpr int kXmlMaxDepth = 256;

struct XmlAttribute {
  std::string_view ns;         // namespace name, empty when none
  std::string_view localName;
  std::string_view value;
};

class XmlHandler {
 public:
  virtual ~XmlHandler() = default;
  virtual void StartElement(std::string_view ns, std::string_view localName,
                            const XmlAttribute* attributes, size_t count) = 0;
  // Character data, possibly in several pieces for one run of text.
  virtual void Text(std::string_view utf8) = 0;
  virtual void EndElement(std::string_view ns, std::string_view localName) = 0;
};

class FileBytes;

struct XmlError {
  long line = 0;    // 1-based
  long column = 0;  // 1-based, in characters
  std::string reason;  // the parser's own words, for logs and tools
};

// Parses the whole document (bytes as stored in the file: a byte-order mark or the declaration
// names the encoding). False on a malformed or refused document, with the place in `error`.
// source, when given, holds bytes and is told how far the parser has taken them.
bool ParseXml(std::string_view bytes, XmlHandler& handler, XmlError& error,
              FileBytes* source = nullptr);

}  // namespace platform
