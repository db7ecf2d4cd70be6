// The tools' text for a person: standard output and error, which may be a console window.
#pragma once

#include <string>

namespace platform {

enum class StdStream { Output, Error };

// True when the stream is a Windows console (not a file or a pipe). Always false on POSIX,
// where a terminal takes the bytes as they are.
bool IsConsole(StdStream stream);
// Writes `text` (ANSI bytes; UTF-8 when `utf8`). A console gets it through its wide-character
// API, so the letters are right in any console code page; anything else gets the bytes as they
// are. False when the write failed.
bool WriteText(StdStream stream, const std::string& text, bool utf8 = false);

}  // namespace platform
