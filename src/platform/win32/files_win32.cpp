// Files and folders by ANSI path through the wide kernel32 calls, so that long paths work too.
#include "platform/win32/windows_api.h"
#include <algorithm>
#include <limits>
#include <vector>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/system_files.h"
#include "platform/win32/wide_path.h"

namespace platform {

using win32::WidePath;

namespace {

// The API would see only the part before an embedded NUL, so every entry point refuses such paths
// with ERROR_INVALID_NAME.
bool HasNul(const std::string& path) { return path.find('\0') != std::string::npos; }

// Owns one handle and closes it on scope exit. Both INVALID_HANDLE_VALUE and null count as no
// handle.
class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() {
    if (valid()) ::CloseHandle(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
  HANDLE get() const { return h_; }

 private:
  HANDLE h_;
};

// 1 MiB is both the read buffer size and the largest single write, well inside a DWORD.
constexpr DWORD kChunk = 1u << 20;

// Folders are listed top down and removed bottom up: no recursion, however deep the tree.
bool RemoveWideTree(const std::wstring& root) {
  // The list grows while it is scanned: index i reaches folders appended by earlier passes, so
  // every parent sits before its children.
  std::vector<std::wstring> folders{root};
  for (size_t i = 0; i < folders.size(); ++i) {
    WIN32_FIND_DATAW entry;
    HANDLE search = ::FindFirstFileW((folders[i] + L"\\*").c_str(), &entry);
    // A folder that cannot be listed is skipped. Its own removal comes later, and for the root it
    // decides the result.
    if (search == INVALID_HANDLE_VALUE) continue;
    do {
      const std::wstring name = entry.cFileName;
      if (name == L"." || name == L"..") continue;
      std::wstring path = folders[i] + L"\\" + name;
      const DWORD a = entry.dwFileAttributes;
      // A link is removed, never followed.
      if ((a & FILE_ATTRIBUTE_DIRECTORY) && !(a & FILE_ATTRIBUTE_REPARSE_POINT)) {
        folders.push_back(std::move(path));
      } else if (a & FILE_ATTRIBUTE_DIRECTORY) {
        ::RemoveDirectoryW(path.c_str());
      } else {
        // DeleteFileW refuses read-only files, so the attribute is cleared first. The results of
        // single deletions are not collected.
        if (a & FILE_ATTRIBUTE_READONLY) ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(path.c_str());
      }
    } while (::FindNextFileW(search, &entry));
    ::FindClose(search);
  }
  // Reverse order removes children before parents. Index 0, the root, is left for the call below
  // so that its error decides the result.
  for (size_t i = folders.size(); i-- > 1;) ::RemoveDirectoryW(folders[i].c_str());
  if (::RemoveDirectoryW(root.c_str())) return true;
  const DWORD error = ::GetLastError();
  // A root that is already gone counts as success, so removing twice returns true both times.
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

}  // namespace

// On failure returns kInvalidFileAttributes with the reason in the last error, as
// GetFileAttributesW does.
uint32_t SystemFiles::FileAttributes(const std::string& path) {
  if (HasNul(path)) {
    ::SetLastError(ERROR_INVALID_NAME);
    return kInvalidFileAttributes;
  }
  return ::GetFileAttributesW(WidePath(path).c_str());
}

// Reports only whether a first match exists and, if asked, whether it is a folder. The search
// handle is closed at once.
bool SystemFiles::FindFirst(const std::string& path, bool* isDirectory) {
  if (HasNul(path)) {
    ::SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  WIN32_FIND_DATAW data;
  HANDLE h = ::FindFirstFileW(WidePath(path).c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return false;
  ::FindClose(h);
  if (isDirectory) *isDirectory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  return true;
}

// Backup semantics lets CreateFileW open folders too, so this tells whether the path opens for
// reading at all. The handle closes on return.
bool SystemFiles::OpenWithBackupSemantics(const std::string& path) {
  if (HasNul(path)) {
    ::SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  Handle h(::CreateFileW(WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return h.valid();
}

// contents is replaced only after the whole file has been read, so it keeps its old value after
// any error.
uint32_t SystemFiles::ReadWholeFile(const std::string& path, std::string& contents) {
  if (HasNul(path)) return ERROR_INVALID_NAME;
  Handle h(::CreateFileW(WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.valid()) return ::GetLastError();
  std::string data;
  LARGE_INTEGER size;
  // The size only sizes the reservation. The loop reads until ReadFile reports 0 bytes, so a file
  // that changes length meanwhile is still read to its real end. Sizes near the size_t limit skip
  // the reservation.
  if (::GetFileSizeEx(h.get(), &size) && size.QuadPart > 0 &&
      static_cast<unsigned long long>(size.QuadPart) < std::numeric_limits<size_t>::max() / 2)
    data.reserve(static_cast<size_t>(size.QuadPart));
  std::string buffer(kChunk, '\0');
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(h.get(), buffer.data(), kChunk, &got, nullptr)) return ::GetLastError();
    if (got == 0) break;
    data.append(buffer.data(), got);
  }
  contents = std::move(data);
  return ERROR_SUCCESS;
}

namespace {

// CREATE_ALWAYS with share mode 0 creates or truncates the file and keeps others out while it is
// written. The two public writers differ only in flush.
uint32_t WriteWhole(const std::string& path, std::string_view contents, bool flush) {
  if (HasNul(path)) return ERROR_INVALID_NAME;
  Handle h(::CreateFileW(WidePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.valid()) return ::GetLastError();
  size_t done = 0;
  // WriteFile may take fewer bytes than asked, so the loop goes on from where the last write
  // stopped.
  while (done < contents.size()) {
    DWORD piece = static_cast<DWORD>(std::min<size_t>(kChunk, contents.size() - done));
    DWORD wrote = 0;
    if (!::WriteFile(h.get(), contents.data() + done, piece, &wrote, nullptr))
      return ::GetLastError();
    done += wrote;
  }
  // Success is reported only after the written data has been pushed to the disk.
  if (flush && !::FlushFileBuffers(h.get())) return ::GetLastError();
  return ERROR_SUCCESS;
}

}  // namespace

uint32_t SystemFiles::WriteWholeFileExclusive(const std::string& path, std::string_view contents) {
  return WriteWhole(path, contents, false);
}

uint32_t SystemFiles::WriteWholeFileFlushed(const std::string& path, std::string_view contents) {
  return WriteWhole(path, contents, true);
}

// An existing target is replaced. Write-through makes the call return only once the move has
// reached the disk.
uint32_t SystemFiles::MoveReplacing(const std::string& from, const std::string& to) {
  if (HasNul(from) || HasNul(to)) return ERROR_INVALID_NAME;
  if (!::MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return ::GetLastError();
  return ERROR_SUCCESS;
}

uint32_t SystemFiles::RemoveFile(const std::string& path) {
  if (HasNul(path)) return ERROR_INVALID_NAME;
  if (!::DeleteFileW(WidePath(path).c_str())) return ::GetLastError();
  return ERROR_SUCCESS;
}

uint32_t SystemFiles::AppendToFile(const std::string& path, std::string_view bytes,
                                   uint64_t* size) {
  if (HasNul(path)) return ERROR_INVALID_NAME;
  // A single WriteFile counts in a DWORD, so larger appends are refused rather than split. Each
  // append stays one write.
  if (bytes.size() > MAXDWORD) return ERROR_INVALID_PARAMETER;
  // Append access only: each write lands at the end, also beside another process appending.
  Handle h(::CreateFileW(WidePath(path).c_str(), FILE_APPEND_DATA,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.valid()) return ::GetLastError();
  DWORD wrote = 0;
  if (!::WriteFile(h.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr))
    return ::GetLastError();
  // A write that takes fewer bytes than given is reported as a full disk.
  if (wrote != bytes.size()) return ERROR_DISK_FULL;
  LARGE_INTEGER length{};
  if (size != nullptr)
    *size = ::GetFileSizeEx(h.get(), &length) ? static_cast<uint64_t>(length.QuadPart) : 0;
  return ERROR_SUCCESS;
}

bool SystemFiles::MakeDirectory(const std::string& path) {
  if (HasNul(path)) {
    ::SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  return ::CreateDirectoryW(WidePath(path).c_str(), nullptr) != 0;
}

// The first call returns the size including the terminating NUL. The second returns the length
// without it, so got must be smaller: needed 20 gives got 19. Every failure gives an empty string.
std::string SystemFiles::TempFolder() {
  DWORD needed = ::GetTempPathW(0, nullptr);
  if (needed == 0) return {};
  std::wstring buffer(needed, L'\0');
  DWORD got = ::GetTempPathW(needed, buffer.data());
  if (got == 0 || got >= needed) return {};
  buffer.resize(got);
  return win32::AnsiFromWide(buffer);
}

char PathDelimiter() { return '\\'; }

// One static instance serves every caller.
FileSystem& SystemFileSystem() {
  static SystemFiles files;
  return files;
}

// Empty paths and paths with NUL are refused. The extended form lets trees deeper than the normal
// path limit go, and trailing backslashes are stripped so that child paths join with exactly one
// backslash.
bool RemoveTree(const std::string& path) {
  if (path.empty() || HasNul(path)) return false;
  std::wstring folder = win32::AlwaysExtended(path);
  while (folder.size() > 1 && folder.back() == L'\\') folder.pop_back();
  // A plain file or a link goes by itself, as on POSIX.
  const DWORD a = ::GetFileAttributesW(folder.c_str());
  // A folder link is removed as a folder and never entered, so its target stays.
  if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT) &&
      (a & FILE_ATTRIBUTE_DIRECTORY))
    return ::RemoveDirectoryW(folder.c_str()) != 0;
  if (a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY)) {
    if (a & FILE_ATTRIBUTE_READONLY) ::SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
    return ::DeleteFileW(folder.c_str()) != 0;
  }
  // Also reached when attributes cannot be read, for example for a missing path, which
  // RemoveWideTree then reports as success.
  return RemoveWideTree(folder);
}

// Holds a file open for the object's lifetime. Exclusive opens read-write with no sharing and
// creates the file if missing, so other opens fail while it is held. Shared opens read-only, lets
// others read, and needs the file to exist. On failure ok_ stays false.
FileHold::FileHold(const std::string& path, bool exclusive) {
  if (HasNul(path)) return;
  HANDLE h =
      ::CreateFileW(WidePath(path).c_str(), exclusive ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
                    exclusive ? 0 : FILE_SHARE_READ, nullptr,
                    exclusive ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  handle_ = reinterpret_cast<intptr_t>(h);
  ok_ = true;
}

FileHold::~FileHold() {
  if (ok_) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

}  // namespace platform
