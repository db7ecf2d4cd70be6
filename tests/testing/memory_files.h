// A file system in memory: readers and retry rules are tested without touching the disk, and a
// file can be held "in use" (error 32) for a number of opens or for good, as another process
// holding it would.
#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace testing_support {

class MemoryFileSystem final : public platform::FileSystem {
 public:
  // Installs itself for the code under test, with an empty temp folder; the destructor puts
  // the system's file system back.
  MemoryFileSystem();
  ~MemoryFileSystem() override;
  MemoryFileSystem(const MemoryFileSystem&) = delete;
  MemoryFileSystem& operator=(const MemoryFileSystem&) = delete;

  // A path in the temp folder; "/" in `relative` stands for the platform's delimiter.
  std::string Path(std::string relative) const;
  // Puts a file in place (its folders come with it) and returns its path.
  std::string Put(const std::string& path, std::string_view bytes);
  bool Has(const std::string& path) const;
  std::string Contents(const std::string& path) const;
  // The next `opens` opens of the file fail with 32; a negative count holds it for good.
  void Hold(const std::string& path, int opens = -1);
  // How often the file was opened for reading or writing (held opens included).
  int Opens(const std::string& path) const;

  uint32_t FileAttributes(const std::string& path) override;
  bool FindFirst(const std::string& path, bool* isDirectory) override;
  bool OpenWithBackupSemantics(const std::string& path) override;
  uint32_t ReadWholeFile(const std::string& path, std::string& contents) override;
  uint32_t WriteWholeFileExclusive(const std::string& path, std::string_view contents) override;
  bool MakeDirectory(const std::string& path) override;
  std::string TempFolder() override;

 private:
  std::string Key(const std::string& path) const;
  bool FolderPresent(const std::string& key) const;
  bool ParentPresent(const std::string& key) const;
  uint32_t Open(const std::string& key);

  mutable std::mutex mutex_;
  std::string temp_;
  std::set<std::string> folders_;
  std::map<std::string, std::string> files_;
  std::map<std::string, int> holds_;
  std::map<std::string, int> opens_;
};

}  // namespace testing_support
