/*
 * Writes text to stdout or stderr with a single fwrite and succeeds only when every byte went out;
 * no stream ever counts as a console.
 */
#include <cstdio>

#include "platform/console.h"

namespace platform {

bool IsConsole(StdStream) {
  return false;
}

bool WriteText(StdStream stream, const std::string& text, bool) {
  std::FILE* file = stream == StdStream::Output ? stdout : stderr;
  return std::fwrite(text.data(), 1, text.size(), file) == text.size();
}

}  // namespace platform
