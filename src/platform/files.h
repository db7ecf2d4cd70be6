// Files and folders by ANSI path, at the grain of the Win32 calls the helpers above make. On
// Windows long paths (past MAX_PATH) work as well: the body uses the wide calls.
// Replaceable, as the pipe transport is, so that tests can hold a file "in use" or feed a reader
// bytes without touching the disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/errors.h"

namespace platform {

inline constexpr uint32_t kInvalidFileAttributes = 0xFFFFFFFFu;
inline constexpr uint32_t kAttributeDirectory = 0x10;
inline constexpr uint32_t kAttributeArchive = 0x20;
inline constexpr uint32_t kAttributeReparsePoint = 0x400;

// A file's bytes for one reading. Where the system can, they are mapped from the file instead
// of copied into fresh memory, and the pages a reader has passed leave memory again (read once
// more, they come back from the file): a big bill then never lies in memory beside the
// document made of it.
class FileBytes {
 public:
  FileBytes() = default;
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;
  virtual ~FileBytes() = default;
  std::string_view View() const { return view_; }
  // The reader will seldom look before offset again.
  void Passed(size_t offset) {
    if (offset >= nextRelease_) Release(offset);
  }
  // The file lost bytes while it was read (another program cut it); what was missing read as
  // zero bytes.
  virtual bool Cut() const { return false; }

 protected:
  static constexpr size_t kReleaseStep = size_t{4} << 20;
  virtual void Release(size_t /*offset*/) { nextRelease_ = static_cast<size_t>(-1); }
  std::string_view view_;
  size_t nextRelease_ = kReleaseStep;
};

// Bytes read whole into memory of their own, for a file system that does not map.
std::unique_ptr<FileBytes> BytesReadWhole(std::string bytes);

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // GetFileAttributes: kInvalidFileAttributes on failure, with the last error set.
  virtual uint32_t FileAttributes(const std::string& path) = 0;
  // FindFirstFile + FindClose. False when the search fails; otherwise true and *isDirectory
  // tells whether the first entry found is a directory.
  virtual bool FindFirst(const std::string& path, bool* isDirectory) = 0;
  // CreateFile(GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS), closed.
  virtual bool OpenWithBackupSemantics(const std::string& path) = 0;
  // Reads the whole file, opened for reading with others denied write access. Returns 0 or the
  // Windows error code (32 while another process holds the file).
  virtual uint32_t ReadWholeFile(const std::string& path, std::string& contents) = 0;
  // The same for one reading of the bytes, which may be mapped (see FileBytes); they stay
  // readable as long as *bytes lives. Unless a file system maps, it reads the whole file.
  virtual uint32_t OpenFileBytes(const std::string& path, std::unique_ptr<FileBytes>& bytes);
  // Creates or replaces the file, opened for exclusive writing, writes the bytes, closes it.
  // Returns 0 or the Windows error code.
  virtual uint32_t WriteWholeFileExclusive(const std::string& path, std::string_view contents) = 0;
  // The same, and the bytes reach the disk before the file is closed (FlushFileBuffers, fsync).
  virtual uint32_t WriteWholeFileFlushed(const std::string& path, std::string_view contents) = 0;
  // Appends the bytes to the file in one write, creating it when missing; other processes may
  // read and append meanwhile. Returns 0 or the Windows error code; *size gets the file's size
  // after the write.
  virtual uint32_t AppendToFile(const std::string& path, std::string_view bytes,
                                uint64_t* size) = 0;
  // Puts the file `from` in the place of `to` in one step, replacing what stood there, and
  // returns once the move is on the disk: MoveFileEx with replace-existing and write-through;
  // on POSIX rename, refused with 32 while another process holds `to`, as Windows refuses.
  // Returns 0 or the Windows error code.
  virtual uint32_t MoveReplacing(const std::string& from, const std::string& to) = 0;
  // DeleteFile. Returns 0 or the Windows error code.
  virtual uint32_t RemoveFile(const std::string& path) = 0;
  // CreateDirectory without security attributes; the last error is set on failure.
  virtual bool MakeDirectory(const std::string& path) = 0;
  // GetTempPath: ends with the path delimiter; empty when the platform reports nothing.
  virtual std::string TempFolder() = 0;
};

// The file system the code runs on: the system's, unless a test installed its own
// (SetFileSystem).
FileSystem& CurrentFileSystem();
// The system's own file system, whatever is installed.
FileSystem& SystemFileSystem();

inline uint32_t FileAttributes(const std::string& path) {
  return CurrentFileSystem().FileAttributes(path);
}
inline bool FindFirst(const std::string& path, bool* isDirectory) {
  return CurrentFileSystem().FindFirst(path, isDirectory);
}
inline bool OpenWithBackupSemantics(const std::string& path) {
  return CurrentFileSystem().OpenWithBackupSemantics(path);
}
inline uint32_t ReadWholeFile(const std::string& path, std::string& contents) {
  return CurrentFileSystem().ReadWholeFile(path, contents);
}
inline uint32_t OpenFileBytes(const std::string& path, std::unique_ptr<FileBytes>& bytes) {
  return CurrentFileSystem().OpenFileBytes(path, bytes);
}
inline uint32_t WriteWholeFileExclusive(const std::string& path, std::string_view contents) {
  return CurrentFileSystem().WriteWholeFileExclusive(path, contents);
}
inline uint32_t WriteWholeFileFlushed(const std::string& path, std::string_view contents) {
  return CurrentFileSystem().WriteWholeFileFlushed(path, contents);
}
inline uint32_t AppendToFile(const std::string& path, std::string_view bytes, uint64_t* size) {
  return CurrentFileSystem().AppendToFile(path, bytes, size);
}
inline uint32_t MoveReplacing(const std::string& from, const std::string& to) {
  return CurrentFileSystem().MoveReplacing(from, to);
}
inline uint32_t RemoveFile(const std::string& path) { return CurrentFileSystem().RemoveFile(path); }
inline bool MakeDirectory(const std::string& path) { return CurrentFileSystem().MakeDirectory(path); }
inline std::string TempFolder() { return CurrentFileSystem().TempFolder(); }

// The path delimiter of this platform: '\\' on Windows, '/' on POSIX.
char PathDelimiter();

// Tests: removes a folder and everything in it, however deep, or a plain file; a link is
// removed, never followed. True when nothing of it is left.
bool RemoveTree(const std::string& path);

// Tests and tools: holds a file open (and locked) as another process would; released by
// destruction.
class FileHold {
 public:
  // exclusive: no sharing at all; otherwise others are denied write only.
  FileHold(const std::string& path, bool exclusive);
  ~FileHold();
  FileHold(const FileHold&) = delete;
  FileHold& operator=(const FileHold&) = delete;
  bool ok() const { return ok_; }

 private:
  intptr_t handle_ = -1;
  bool ok_ = false;
};

}  // namespace platform
