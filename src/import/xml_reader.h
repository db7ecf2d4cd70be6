// Reader of GAEB DA XML (the bills of every phase, X80 to X87, versions 3.0 to 3.3), taken
// only where the host asks for it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "import/data_line_stack.h"

namespace platform {
class FileBytes;
}

namespace import {

// Collects the bill of the file's first award from the file's bytes on the stack, as the
// other readers do. A category's entry can still change after its items, so entries are not
// written as the next starts; the stack is told when each is done instead. Throws
// std::runtime_error with the message for the user when the file is malformed or holds no
// GAEB bill. source, when given, holds the bytes and is told how far the parser has taken them.
void CollectGAEBXML(TDXFDataStack& Stack, std::string_view bytes,
                    std::vector<std::string>& HeaderLines,
                    platform::FileBytes* source = nullptr);

// Whether a GAEB DA XML namespace: 3.0 and 3.1 share one, later versions name exchange phase
// and version.
bool IsGAEBXMLNamespace(std::string_view ns);

}  // namespace import
