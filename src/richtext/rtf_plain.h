// RTF texts to plain text in the system ANSI code page.
#pragma once

#include <string>

namespace richtext {

// A text without "{\rtf1" comes back unchanged; otherwise the text from "{\rtf1" on is
// flattened. Further documents after the end of one are flattened too and joined by CR LF;
// what stands between and after them is dropped. An RTF document that cannot be read comes
// back as its own text to the end of the input, line breaks as CR LF.
std::string RtfToPlainText(const std::string& text);

}  // namespace richtext
