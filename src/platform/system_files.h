// The system's own file system; each platform's body defines its calls.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace platform {

// The FileSystem behind SystemFileSystem(), which tests replace through SetFileSystem. The
// uint32_t calls return a system error code, 0 on success. The bool calls leave their reason in
// the last error.
class SystemFiles final : public FileSystem {
 public:
  uint32_t FileAttributes(const std::string& path) override;
  bool FindFirst(const std::string& path, bool* isDirectory) override;
  bool OpenWithBackupSemantics(const std::string& path) override;
  uint32_t ReadWholeFile(const std::string& path, std::string& contents) override;
#if !defined(_WIN32)
  // Only non-Windows systems give their own OpenFileBytes. Windows keeps the base version, which
  // reads the whole file.
  uint32_t OpenFileBytes(const std::string& path, std::unique_ptr<FileBytes>& bytes) override;
#endif
  uint32_t WriteWholeFileExclusive(const std::string& path, std::string_view contents) override;
  uint32_t WriteWholeFileFlushed(const std::string& path, std::string_view contents) override;
  uint32_t AppendToFile(const std::string& path, std::string_view bytes, uint64_t* size) override;
  uint32_t MoveReplacing(const std::string& from, const std::string& to) override;
  uint32_t RemoveFile(const std::string& path) override;
  bool MakeDirectory(const std::string& path) override;
  std::string TempFolder() override;
};

}  // namespace platform
