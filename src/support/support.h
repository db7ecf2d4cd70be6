// File, folder, string and number helpers shared by every subsystem. Paths and texts are ANSI
// byte strings. The helpers answer with booleans or defaults; only MakeFolderPath (empty path)
// and LoadLinesWithRetry (a file that stays locked) raise.
#pragma once

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class FileBytes;
}

namespace support {

// The platform's input/output error: a message and a Windows error code.
class EInOutError : public std::runtime_error {
 public:
  EInOutError(const std::string& message, int errorCode)
      : std::runtime_error(message), ErrorCode(errorCode) {}
  int ErrorCode;
};

// ---- files and folders -------------------------------------------------------------------------
bool FileIsPresent(const std::string& path);
bool FindFileIsPresent(const std::string& path);
bool FolderIsPresent(const std::string& path);
std::string AddBackslash(const std::string& path);    // appends the platform delimiter
std::string StripBackslash(const std::string& path);  // removes one final delimiter
// Fills lines from the file (replacing them); retries 100 times, 100 ms apart, while the file
// cannot be read; the text ends at a NUL byte. A missing file leaves lines as they were.
void LoadLinesWithRetry(std::vector<std::string>& lines, const std::string& path);
bool MakeFolderPath(const std::string& dir);
std::string TempPath();
std::string TempSubFolder(const std::string& sub);

// Reads a whole file as bytes (others denied write). Throws EInOutError naming the reason.
std::string LoadFileBytes(const std::string& path);
// The same for one reading that may let the bytes it has passed go (see platform::FileBytes).
std::unique_ptr<platform::FileBytes> OpenFileBytes(const std::string& path);
// Throws EInOutError when the file was cut while its bytes were read.
void ThrowIfCut(const platform::FileBytes& bytes, const std::string& path);

// ---- lines -------------------------------------------------------------------------------------
// Splits at CR LF, CR or LF; NUL bytes stay. A final line end adds no empty line.
std::vector<std::string> SplitLines(std::string_view text);
// The first CR or LF in data[from, n), or n. Lines are short: one scan for both, sixteen bytes
// at a time where the machine has the instructions, instead of a library call per character.
size_t NextLineBreak(const char* data, size_t from, size_t n);

// Calls f(line) for each line without copying; same rules as SplitLines.
template <class F>
void ForEachLine(std::string_view text, F&& f) {
  const char* const begin = text.data();
  const size_t n = text.size();
  size_t start = 0;
  while (start < n) {
    const size_t i = NextLineBreak(begin, start, n);
    f(text.substr(start, i - start));
    start = i + (i + 1 < n && begin[i] == '\r' && begin[i + 1] == '\n' ? 2 : 1);
  }
}

// ---- strings and numbers -----------------------------------------------------------------------
void ReplaceAllText(std::string& text, std::string_view search, std::string_view replacement);
std::string FastReplaceText(std::string_view text, std::string_view search,
                            std::string_view replacement);
// FastReplaceText into a caller's buffer, whose memory is reused (text must not overlap it).
void FastReplaceTextInto(std::string& out, std::string_view text, std::string_view search,
                         std::string_view replacement);
std::string ShortenText(const std::string& text, int maxLength);
std::string AnsiToUtf8(const std::string& ansi);
// Unicode text to a code page as WideToMultiByte converts it, except that a sign the code page
// lacks and whose best fit would change the meaning takes an ASCII form first: "≤" gives
// "<=", "≥" ">=", "≠" "<>", "≈" "~" and "∞" "?".
bool UnicodeToCodePage(unsigned codePage, std::u16string_view text, std::string& out,
                       bool composeAndDiscard = false);
// The ASCII form of one such sign where the code page lacks it, else empty.
std::string_view MeaningKeptForm(unsigned codePage, char16_t unit);
long double TextToFloatOrZero(std::string_view text);
// The same with a decimal separator of the caller's, for numbers a file writes in its own notation.
long double TextToFloatOrZero(std::string_view text, char separator);
// The first byte from p on that is a or b, else end; eight bytes at a time through the long
// runs without either.
const char* FindEitherByte(const char* p, const char* end, char a, char b);
// How many bytes at the text's start are below 0x80, eight at a time through long ASCII runs.
size_t AsciiPrefixLength(std::string_view text);
// Removes leading and trailing bytes up to and including the blank (blanks, control bytes).
std::string_view TrimView(std::string_view text);
std::string Trim(std::string_view text);

// Releases the object and leaves the reference empty, in that order of effect: the reference
// is cleared first, then the object is destroyed.
template <class T>
void FreeAndClear(std::unique_ptr<T>& reference) {
  std::unique_ptr<T> local = std::move(reference);
  local.reset();
}

}  // namespace support
