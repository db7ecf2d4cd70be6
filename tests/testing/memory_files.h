// A file system for tests: in memory, or over the system's own, and either way any call can be
// made to fail with any Windows error, for a file, a folder and all below it, or every path. A
// file held "in use" by another process (error 32), a full disk (112) or a folder that vanished
// under a running import (3) are then a line of a test, not a real lock, disk or deletion.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace testing_support {

class MemoryFileSystem final : public platform::FileSystem {
 public:
  // The calls a fault can hit, one per call of platform::FileSystem.
  enum class Call {
    FileAttributes,
    FindFirst,
    OpenWithBackupSemantics,
    Read,  // ReadWholeFile
    Write,  // WriteWholeFileExclusive
    Append,  // AppendToFile
    WriteFlushed,  // WriteWholeFileFlushed
    Move,  // MoveReplacing, on the path moved to
    Remove,  // RemoveFile
    MakeDirectory,
    TempFolder,
  };

  // Installs itself for the code under test, with an empty temp folder in memory; the
  // destructor puts the system's file system back.
  MemoryFileSystem();
  // The same over `real` (as a rule platform::SystemFileSystem()): every call without a fault
  // goes to it, and so do Put, Has and Contents.
  explicit MemoryFileSystem(platform::FileSystem& real);
  ~MemoryFileSystem() override;
  MemoryFileSystem(const MemoryFileSystem&) = delete;
  MemoryFileSystem& operator=(const MemoryFileSystem&) = delete;

  // A path in the temp folder; "/" in `relative` stands for the platform's delimiter.
  std::string Path(std::string relative) const;
  // Puts a file in place (its folders come with it) and returns its path.
  std::string Put(const std::string& path, std::string_view bytes);
  bool Has(const std::string& path) const;
  std::string Contents(const std::string& path) const;

  // The next `times` calls of `call` on `path` or anything below it (on every path when `path`
  // is empty) fail with `error`; a negative count fails them for good. Of several faults that
  // match a call, the first set counts.
  void Fail(Call call, uint32_t error, const std::string& path = {}, int times = -1);
  // The next `times` writes (of either kind) on `path` or below it stop after `keptBytes` bytes
  // and fail with `error`, as on a disk that fills up: the bytes written stay in the file.
  void FailMidWrite(uint32_t error, size_t keptBytes, const std::string& path = {}, int times = -1);
  // Another process holds the file: its next `opens` reads, writes or moves onto it fail with
  // 32; a negative count holds it for good.
  void Hold(const std::string& path, int opens = -1);
  // How often the file was opened for reading or writing (failed opens included).
  int Opens(const std::string& path) const;
  // Another program cuts the file while its bytes are read: the reading sees them all, and is
  // then told that the file was cut.
  void CutWhileRead(const std::string& path);

  uint32_t FileAttributes(const std::string& path) override;
  bool FindFirst(const std::string& path, bool* isDirectory) override;
  bool OpenWithBackupSemantics(const std::string& path) override;
  uint32_t ReadWholeFile(const std::string& path, std::string& contents) override;
  uint32_t OpenFileBytes(const std::string& path, std::unique_ptr<platform::FileBytes>& bytes) override;
  uint32_t WriteWholeFileExclusive(const std::string& path, std::string_view contents) override;
  uint32_t AppendToFile(const std::string& path, std::string_view bytes, uint64_t* size) override;
  uint32_t WriteWholeFileFlushed(const std::string& path, std::string_view contents) override;
  uint32_t MoveReplacing(const std::string& from, const std::string& to) override;
  uint32_t RemoveFile(const std::string& path) override;
  bool MakeDirectory(const std::string& path) override;
  std::string TempFolder() override;

 private:
  struct Fault {
    std::vector<Call> calls;
    uint32_t error;
    std::string key;  // empty: every path
    int times;
    std::optional<size_t> keptBytes;  // a write that stops part way
  };

  std::string Key(const std::string& path) const;
  bool FolderPresent(const std::string& key) const;
  bool ParentPresent(const std::string& key) const;
  // The error of the first fault that matches the call, used up by one; none when none does.
  std::optional<uint32_t> Injected(Call call, const std::string& key);
  std::optional<Fault> Matching(Call call, const std::string& key);
  uint32_t Write(Call call, const std::string& path, std::string_view contents);
  // The same for a read or write, which also counts as an open of the file.
  std::optional<uint32_t> InjectedOpen(Call call, const std::string& key);
  uint32_t MemoryAttributes(const std::string& key);

  platform::FileSystem* real_ = nullptr;
  std::set<std::string> cut_;
  mutable std::mutex mutex_;
  std::string temp_;
  std::set<std::string> folders_;
  std::map<std::string, std::string> files_;
  std::vector<Fault> faults_;
  std::map<std::string, int> opens_;
};

}  // namespace testing_support
