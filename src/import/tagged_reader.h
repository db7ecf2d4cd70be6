// Reader of the tagged GAEB text form (first line "#begin[GAEB]").
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "import/data_line_stack.h"

namespace platform {
class FileBytes;
}

namespace import {

// Collects the entries of the file's bytes on the stack and its header lines. A stack set to
// WriteWhenLeft writes each entry into the document as the next starts; the caller emits the
// rest. source, when given, holds the bytes of text and is told how far the reading has come.
void CollectTaggedGAEB(TDXFDataStack& Stack, std::string_view text,
                       std::vector<std::string>& HeaderLines,
                       platform::FileBytes* source = nullptr);

}  // namespace import
