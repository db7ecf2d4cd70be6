// Reader of GAEB 90 files: fixed-width records in the OEM code page, one per line.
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
void CollectGAEB90(TDXFDataStack& Stack, std::string_view text,
                   std::vector<std::string>& HeaderLines,
                   platform::FileBytes* source = nullptr);

// Whether the line begins with a record type the reader acts on; a file without one is no
// GAEB 90 file.
bool IsGAEB90Record(std::string_view line);

}  // namespace import
