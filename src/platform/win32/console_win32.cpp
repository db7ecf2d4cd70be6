// A console shows bytes in its own code page (850 on a German system), not in the ANSI code
// page the tools' text is in: their letters go to it as UTF-16 instead.
#include "platform/win32/windows_api.h"
#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/console.h"

namespace platform {

namespace {

HANDLE StdHandle(StdStream stream) {
  return ::GetStdHandle(stream == StdStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

std::FILE* StdFile(StdStream stream) {
  return stream == StdStream::Output ? stdout : stderr;
}

}  // namespace

bool IsConsole(StdStream stream) {
  HANDLE handle = StdHandle(stream);
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode);
}

bool WriteText(StdStream stream, const std::string& text, bool utf8) {
  std::FILE* file = StdFile(stream);
  if (!IsConsole(stream)) return std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // What the C runtime still holds comes first.
  std::fflush(file);
  if (text.empty()) return true;
  const UINT codePage = utf8 ? CP_UTF8 : CP_ACP;
  const int length = static_cast<int>(text.size());
  const int wide = ::MultiByteToWideChar(codePage, 0, text.data(), length, nullptr, 0);
  if (wide <= 0) return false;
  std::wstring buffer(static_cast<size_t>(wide), L'\0');
  ::MultiByteToWideChar(codePage, 0, text.data(), length, buffer.data(), wide);
  // Older consoles refuse one very large write; pieces never split a surrogate pair.
  constexpr size_t kPiece = 8192;
  HANDLE handle = StdHandle(stream);
  for (size_t at = 0; at < buffer.size();) {
    size_t n = std::min(kPiece, buffer.size() - at);
    if (at + n < buffer.size() && IS_HIGH_SURROGATE(buffer[at + n - 1])) --n;
    DWORD written = 0;
    if (!::WriteConsoleW(handle, buffer.data() + at, static_cast<DWORD>(n), &written, nullptr) ||
        written == 0)
      return false;
    at += written;
  }
  return true;
}

}  // namespace platform
