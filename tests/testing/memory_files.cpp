#include "testing/memory_files.h"

#include "platform/test_hooks.h"

namespace testing_support {

namespace {
std::string Parent(const std::string& key) {
  size_t cut = key.find_last_of(platform::PathDelimiter());
  return cut == std::string::npos ? std::string() : key.substr(0, cut);
}
}  // namespace

MemoryFileSystem::MemoryFileSystem() {
  const char d = platform::PathDelimiter();
  const std::string root = d == '/' ? "/mem" : "M:";
  temp_ = root + d + "temp" + d;
  folders_ = {root, Key(temp_)};
  platform::SetFileSystem(this);
}

MemoryFileSystem::~MemoryFileSystem() { platform::SetFileSystem(nullptr); }

std::string MemoryFileSystem::Key(const std::string& path) const {
  std::string key = path;
  while (key.size() > 1 && key.back() == platform::PathDelimiter()) key.pop_back();
  return key;
}

bool MemoryFileSystem::FolderPresent(const std::string& key) const { return folders_.count(key) > 0; }

bool MemoryFileSystem::ParentPresent(const std::string& key) const {
  return FolderPresent(Parent(key));
}

std::string MemoryFileSystem::Path(std::string relative) const {
  for (char& c : relative)
    if (c == '/') c = platform::PathDelimiter();
  return temp_ + relative;
}

std::string MemoryFileSystem::Put(const std::string& path, std::string_view bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::string key = Key(path);
  for (std::string folder = Parent(key); !folder.empty() && !FolderPresent(folder);
       folder = Parent(folder))
    folders_.insert(folder);
  files_[key] = std::string(bytes);
  return path;
}

bool MemoryFileSystem::Has(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return files_.count(Key(path)) > 0;
}

std::string MemoryFileSystem::Contents(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = files_.find(Key(path));
  return it == files_.end() ? std::string() : it->second;
}

void MemoryFileSystem::Hold(const std::string& path, int opens) {
  std::lock_guard<std::mutex> lock(mutex_);
  holds_[Key(path)] = opens;
}

int MemoryFileSystem::Opens(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = opens_.find(Key(path));
  return it == opens_.end() ? 0 : it->second;
}

// Counts the open and tells whether a hold refuses it.
uint32_t MemoryFileSystem::Open(const std::string& key) {
  ++opens_[key];
  auto hold = holds_.find(key);
  if (hold == holds_.end() || hold->second == 0) return platform::kErrorSuccess;
  if (hold->second > 0) --hold->second;
  return platform::kErrorSharingViolation;
}

uint32_t MemoryFileSystem::FileAttributes(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::string key = Key(path);
  if (FolderPresent(key)) return platform::kAttributeDirectory;
  if (files_.count(key)) return platform::kAttributeArchive;
  platform::SetLastError(ParentPresent(key) ? platform::kErrorFileNotFound
                                            : platform::kErrorPathNotFound);
  return platform::kInvalidFileAttributes;
}

bool MemoryFileSystem::FindFirst(const std::string& path, bool* isDirectory) {
  const uint32_t a = FileAttributes(path);
  if (a == platform::kInvalidFileAttributes) return false;
  if (isDirectory) *isDirectory = (a & platform::kAttributeDirectory) != 0;
  return true;
}

bool MemoryFileSystem::OpenWithBackupSemantics(const std::string& path) {
  return FileAttributes(path) != platform::kInvalidFileAttributes;
}

uint32_t MemoryFileSystem::ReadWholeFile(const std::string& path, std::string& contents) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::string key = Key(path);
  if (FolderPresent(key)) return platform::kErrorAccessDenied;
  auto it = files_.find(key);
  if (it == files_.end())
    return ParentPresent(key) ? platform::kErrorFileNotFound : platform::kErrorPathNotFound;
  if (uint32_t e = Open(key)) return e;
  contents = it->second;
  return platform::kErrorSuccess;
}

uint32_t MemoryFileSystem::WriteWholeFileExclusive(const std::string& path,
                                                   std::string_view contents) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::string key = Key(path);
  if (FolderPresent(key)) return platform::kErrorAccessDenied;
  if (!ParentPresent(key)) return platform::kErrorPathNotFound;
  if (uint32_t e = Open(key)) return e;
  files_[key] = std::string(contents);
  return platform::kErrorSuccess;
}

bool MemoryFileSystem::MakeDirectory(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::string key = Key(path);
  if (FolderPresent(key) || files_.count(key)) {
    platform::SetLastError(platform::kErrorAlreadyExists);
    return false;
  }
  if (!ParentPresent(key)) {
    platform::SetLastError(platform::kErrorPathNotFound);
    return false;
  }
  folders_.insert(key);
  platform::SetLastError(platform::kErrorSuccess);
  return true;
}

std::string MemoryFileSystem::TempFolder() { return temp_; }

}  // namespace testing_support
