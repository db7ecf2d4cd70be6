// File and folder helpers on ANSI paths. The presence checks never raise: a file that another
// process holds open counts as present, a folder that cannot be inspected counts as present.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/codepages.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "support/support.h"

namespace support {

namespace {

// Windows paths also know drive letters and the drive delimiter ":".
bool Windows() { return platform::PathDelimiter() == '\\'; }

// True when the last byte of s is a character of its own, not the trail of a double-byte one.
bool LastIsSingleByte(const std::string& s) {
  // Steps from the start over whole characters, two bytes past each lead byte, so i lands only on
  // character starts. "ab\" ends at i = 2 = n - 1 and gives true. If the byte before the final '\'
  // is a lead byte, i jumps from 1 to 3 and the result is false. An empty string gives false
  // because n - 1 wraps.
  size_t i = 0, n = s.size();
  while (i + 1 < n) i += platform::IsAnsiLeadByte(static_cast<unsigned char>(s[i])) ? 2 : 1;
  return i == n - 1;
}

// On Windows a final ':' also counts, so AddBackslash leaves "C:" as it is.
bool IsDelimiter(char c) { return c == platform::PathDelimiter() || (Windows() && c == ':'); }

// Builds the message used by every EInOutError below. Codes not listed appear by their number.
std::string OpenErrorText(const std::string& path, uint32_t code) {
  std::string reason;
  switch (code) {
    case platform::kErrorFileNotFound:
      reason = "Die Datei wurde nicht gefunden";
      break;
    case platform::kErrorPathNotFound:
      reason = "Der Pfad wurde nicht gefunden";
      break;
    case platform::kErrorAccessDenied:
      reason = "Zugriff verweigert";
      break;
    case platform::kErrorSharingViolation:
      reason = "Die Datei wird von einem anderen Prozess verwendet";
      break;
    case platform::kErrorHandleEof:  // ANSI bytes: "während", "gekürzt"
      reason = "Die Datei wurde w\xE4hrend des Lesens gek\xFCrzt";
      break;
    default:
      reason = "Fehler " + std::to_string(code);
  }
  // ANSI bytes: "geöffnet".
  return "Datei \"" + path + "\" kann nicht ge\xF6" "ffnet werden. " + reason + ".";
}

}  // namespace

// Present only when the directory search finds an entry and that entry is not a folder.
bool FindFileIsPresent(const std::string& path) {
  bool isDirectory = false;
  if (!platform::FindFirst(path, &isDirectory)) return false;
  return !isDirectory;
}

// Attributes answer first, and a folder is never a file. When they cannot be read, the not-found
// and bad-name codes mean absent. A sharing violation means present. Any other error falls back to
// the directory search.
bool FileIsPresent(const std::string& path) {
  uint32_t a = platform::FileAttributes(path);
  if (a != platform::kInvalidFileAttributes) return (a & platform::kAttributeDirectory) == 0;
  switch (platform::LastError()) {
    case platform::kErrorFileNotFound:
    case platform::kErrorPathNotFound:
    case platform::kErrorInvalidName:
      return false;
    case platform::kErrorSharingViolation:
      return true;
    default:
      return FindFileIsPresent(path);
  }
}

// When attributes cannot be read, only these four codes mean absent. Any other error counts as
// present.
bool FolderIsPresent(const std::string& path) {
  uint32_t a = platform::FileAttributes(path);
  if (a == platform::kInvalidFileAttributes) {
    switch (platform::LastError()) {
      case platform::kErrorFileNotFound:
      case platform::kErrorPathNotFound:
      case platform::kErrorBadNetPath:
      case platform::kErrorInvalidName:
        return false;
      default:
        return true;
    }
  }
  // A plain entry answers from its directory bit. A reparse point must also open with backup
  // semantics, and if that open fails it counts as absent.
  if ((a & platform::kAttributeReparsePoint) == 0) return (a & platform::kAttributeDirectory) != 0;
  if (!platform::OpenWithBackupSemantics(path)) return false;
  return (a & platform::kAttributeDirectory) != 0;
}

std::string AddBackslash(const std::string& path) {
  // An empty path stays empty instead of becoming a lone delimiter.
  if (path.empty()) return path;
  const char delimiter = platform::PathDelimiter();
  if (LastIsSingleByte(path) && IsDelimiter(path.back())) return path;
  // A lone drive letter "C" becomes "C:\" rather than "C\".
  if (Windows() && path.size() == 1) {
    char c = path[0];
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return path + ":\\";
  }
  return path + delimiter;
}

// Removes at most one delimiter, and never ':', so "C:\" gives "C:". A delimiter byte that is the
// trail of a double-byte character stays.
std::string StripBackslash(const std::string& path) {
  if (!path.empty() && path.back() == platform::PathDelimiter() && LastIsSingleByte(path))
    return path.substr(0, path.size() - 1);
  return path;
}

std::string LoadFileBytes(const std::string& path) {
  std::string bytes;
  // A nonzero code from the read is both the message's reason and the exception's ErrorCode.
  if (uint32_t code = platform::ReadWholeFile(path, bytes))
    throw EInOutError(OpenErrorText(path, code), static_cast<int>(code));
  return bytes;
}

std::unique_ptr<platform::FileBytes> OpenFileBytes(const std::string& path) {
  std::unique_ptr<platform::FileBytes> bytes;
  if (uint32_t code = platform::OpenFileBytes(path, bytes))
    throw EInOutError(OpenErrorText(path, code), static_cast<int>(code));
  return bytes;
}

// A file cut while being read is reported in the same form as an open failure, with the
// end-of-file code.
void ThrowIfCut(const platform::FileBytes& bytes, const std::string& path) {
  if (bytes.Cut())
    throw EInOutError(OpenErrorText(path, platform::kErrorHandleEof),
                      static_cast<int>(platform::kErrorHandleEof));
}

// Each EInOutError pauses 100 ms and tries again, so up to 99 pauses of about 9.9 s in all. The
// hundredth failure is rethrown, and other exception types pass at once.
void LoadLinesWithRetry(std::vector<std::string>& lines, const std::string& path) {
  constexpr int kTries = 100;
  constexpr uint32_t kPauseMs = 100;
  for (int attempt = 1; attempt <= kTries; ++attempt) {
    try {
      if (FileIsPresent(path)) {
        std::string text = LoadFileBytes(path);
        // Text after the first NUL is dropped before splitting, so "a\nb\0c" gives "a" and "b".
        size_t nul = text.find('\0');
        if (nul != std::string::npos) text.resize(nul);
        lines = SplitLines(text);
      }
      return;
    } catch (const EInOutError&) {
      if (attempt == kTries) throw;
      platform::Sleep(kPauseMs);
    }
  }
}

bool MakeFolderPath(const std::string& dir) {
  // The chain of missing folders is collected first and created top down; a loop instead of
  // recursion keeps very deep paths off the stack.
  std::vector<std::string> missing;
  std::string current = dir;
  for (;;) {
    // Also throws when the climb runs out of parents. For "abc" with no delimiter, the parent is
    // empty and the next pass throws.
    if (current.empty()) throw EInOutError("Verzeichnis kann nicht erstellt werden", 3);
    current = StripBackslash(current);
    // Roots shorter than three bytes, such as "C:", are never created. The climb stops there or at
    // the first existing folder.
    if (current.size() < 3 || FolderIsPresent(current)) break;
    // The parent keeps its final delimiter or ':'. "C:\a\b" gives "C:\a\", which the next pass
    // strips to "C:\a".
    size_t cut = Windows() ? current.find_last_of("\\:") : current.find_last_of('/');
    std::string parent = cut == std::string::npos ? std::string() : current.substr(0, cut + 1);
    // A path ending in ':' is its own parent; stopping there ends the loop.
    if (parent == current) break;
    missing.push_back(current);
    current = std::move(parent);
  }
  // Creates the outermost missing folder first. The first failure returns false and keeps the
  // folders already made.
  for (auto it = missing.rbegin(); it != missing.rend(); ++it)
    if (!platform::MakeDirectory(*it)) return false;
  return true;
}

std::string TempPath() { return platform::TempFolder(); }

std::string TempSubFolder(const std::string& sub) {
  const char delimiter = platform::PathDelimiter();
  std::string p = TempPath();
  if (!p.empty() && p.back() != delimiter) p += delimiter;
  std::string t = sub.empty() ? std::string() : sub + delimiter;
  std::string result = p + "ZVTempDir" + delimiter + t;
  MakeFolderPath(result);
  return result;
}

}  // namespace support
