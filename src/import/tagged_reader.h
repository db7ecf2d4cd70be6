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

// source, when given, holds the bytes of text and is told how far the reading has come.

// Collects the entries of the file's bytes on the stack and its header lines; writes nothing
// into the document. The caller loads the file and emits the stack, so that the bytes can go
// before the document grows.
void CollectTaggedGAEB(TDXFDataStack& Stack, std::string_view text,
                       std::vector<std::string>& HeaderLines,
                       platform::FileBytes* source = nullptr);

}  // namespace import
