/*
 * A file system for tests that the platform layer is given through SetFileSystem for as long as an
 * instance lives, adding injected failures and open counting. Built without arguments, it keeps
 * files and folders in maps keyed by paths with trailing delimiters removed. Built over a real
 * file system, it forwards calls there but still applies faults and counts opens. Most calls take
 * mutex_ and then consult the fault list before doing the real work, so a matching fault wins over
 * a file's actual state. Faults match by call kind and by path prefix, and use up their count as
 * they fire.
 */
#include "testing/memory_files.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/test_hooks.h"

namespace testing_support {

namespace {
// Returns everything before the last delimiter, so "M:\temp\a.x" gives "M:\temp". A key with no
// delimiter gives empty, which ends Put's upward walk.
std::string Parent(const std::string& key) {
  size_t cut = key.find_last_of(platform::PathDelimiter());
  return cut == std::string::npos ? std::string() : key.substr(0, cut);
}

// The path itself or one below it: a fault on a folder hits everything the folder holds.
bool Covers(const std::string& faultKey, const std::string& key) {
  // An empty fault key covers every path. Otherwise the byte after the prefix must be a delimiter,
  // so a fault on "...\ab" does not hit "...\abc".
  if (faultKey.empty() || key == faultKey) return true;
  return key.size() > faultKey.size() && key.compare(0, faultKey.size(), faultKey) == 0 &&
         key[faultKey.size()] == platform::PathDelimiter();
}
}  // namespace

MemoryFileSystem::MemoryFileSystem() {
  const char d = platform::PathDelimiter();
  // temp_ keeps its trailing delimiter so Path can append a relative name directly.
  const std::string root = d == '/' ? "/mem" : "M:";
  temp_ = root + d + "temp" + d;
  // Only the root and the temp folder exist at first; Key strips temp_'s trailing delimiter to
  // form the folder key.
  folders_ = {root, Key(temp_)};
  platform::SetFileSystem(this);
}

MemoryFileSystem::MemoryFileSystem(platform::FileSystem& real) : real_(&real) {
  // In pass-through mode no folders are tracked here; existence questions go to `real`.
  temp_ = real.TempFolder();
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
  // Tests write relative paths with '/', which are turned into the platform delimiter and placed
  // under temp_.
  for (char& c : relative)
    if (c == '/') c = platform::PathDelimiter();
  return temp_ + relative;
}

std::string MemoryFileSystem::Put(const std::string& path, std::string_view bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::string key = Key(path);
  std::vector<std::string> missing;
  // Walks up from the file's parent, collecting folders until one exists or the path runs out. For
  // example, putting "M:\temp\x\y\f" collects "M:\temp\x\y" and then "M:\temp\x", and stops at the
  // existing "M:\temp".
  for (std::string folder = Parent(key); !folder.empty(); folder = Parent(folder)) {
    const bool present = real_ ? real_->FileAttributes(folder) != platform::kInvalidFileAttributes
                               : FolderPresent(folder);
    if (present) break;
    missing.push_back(folder);
  }
  if (real_) {
    // Missing folders are made outermost first, since each needs its parent. Put calls `real_` or
    // the maps directly, so faults and open counts do not apply to it.
    std::for_each(missing.rbegin(), missing.rend(), [&](const std::string& f) { real_->MakeDirectory(f); });
    real_->WriteWholeFileExclusive(key, bytes);
  } else {
    folders_.insert(missing.begin(), missing.end());
    files_[key] = std::string(bytes);
  }
  return path;
}

bool MemoryFileSystem::Has(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (real_) {
    const uint32_t a = real_->FileAttributes(path);
    // Only a file counts; a folder or a missing path gives false.
    return a != platform::kInvalidFileAttributes && !(a & platform::kAttributeDirectory);
  }
  return files_.count(Key(path)) > 0;
}

std::string MemoryFileSystem::Contents(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string contents;
  if (real_) {
    // Like Put, this bypasses faults and open counts.
    real_->ReadWholeFile(path, contents);
    return contents;
  }
  auto it = files_.find(Key(path));
  return it == files_.end() ? std::string() : it->second;
}

void MemoryFileSystem::Fail(Call call, uint32_t error, const std::string& path, int times) {
  std::lock_guard<std::mutex> lock(mutex_);
  // An empty path stays an empty key, which covers every path. A negative `times` never runs out.
  faults_.push_back({{call}, error, path.empty() ? std::string() : Key(path), times, {}});
}

void MemoryFileSystem::FailMidWrite(uint32_t error, size_t keptBytes, const std::string& path,
                                    int times) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Both write calls are hit, and instead of failing outright the first keptBytes bytes land
  // before the error.
  faults_.push_back({{Call::Write, Call::WriteFlushed}, error,
                     path.empty() ? std::string() : Key(path), times, keptBytes});
}

void MemoryFileSystem::Hold(const std::string& path, int opens) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Reads, writes and moves of this path fail with a sharing violation for the next `opens`
  // attempts.
  faults_.push_back({{Call::Read, Call::Write, Call::WriteFlushed, Call::Move},
                     platform::kErrorSharingViolation, Key(path), opens, {}});
}

int MemoryFileSystem::Opens(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = opens_.find(Key(path));
  return it == opens_.end() ? 0 : it->second;
}

std::optional<MemoryFileSystem::Fault> MemoryFileSystem::Matching(Call call,
                                                                  const std::string& key) {
  for (Fault& f : faults_) {
    // A fault with times 0 is spent and skipped. Faults are tried in the order added, so the
    // earliest match wins.
    if (f.times == 0 || !Covers(f.key, key)) continue;
    if (std::find(f.calls.begin(), f.calls.end(), call) == f.calls.end()) continue;
    if (f.times > 0) --f.times;
    // Returns a copy taken after the decrement. With times 2 a fault fires twice and is then
    // skipped; with times -1 it is never decremented and fires every time.
    return f;
  }
  return std::nullopt;
}

std::optional<uint32_t> MemoryFileSystem::Injected(Call call, const std::string& key) {
  if (std::optional<Fault> f = Matching(call, key)) return f->error;
  return std::nullopt;
}

std::optional<uint32_t> MemoryFileSystem::InjectedOpen(Call call, const std::string& key) {
  const std::optional<uint32_t> error = Injected(call, key);
  // An attempt that an injected fault fails is always counted, and every attempt is counted in
  // pass-through mode. In memory mode a plain attempt is counted by the caller only once it
  // succeeds.
  if (error || real_) ++opens_[key];
  return error;
}

uint32_t MemoryFileSystem::MemoryAttributes(const std::string& key) {
  if (FolderPresent(key)) return platform::kAttributeDirectory;
  if (files_.count(key)) return platform::kAttributeArchive;
  // A missing entry sets file-not-found when its parent folder exists and path-not-found when it
  // does not.
  platform::SetLastError(ParentPresent(key) ? platform::kErrorFileNotFound
                                            : platform::kErrorPathNotFound);
  return platform::kInvalidFileAttributes;
}

uint32_t MemoryFileSystem::FileAttributes(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (auto e = Injected(Call::FileAttributes, Key(path))) {
    platform::SetLastError(*e);
    return platform::kInvalidFileAttributes;
  }
  return real_ ? real_->FileAttributes(path) : MemoryAttributes(Key(path));
}

bool MemoryFileSystem::FindFirst(const std::string& path, bool* isDirectory) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (auto e = Injected(Call::FindFirst, Key(path))) {
    platform::SetLastError(*e);
    return false;
  }
  if (real_) return real_->FindFirst(path, isDirectory);
  const uint32_t a = MemoryAttributes(Key(path));
  if (a == platform::kInvalidFileAttributes) return false;
  if (isDirectory) *isDirectory = (a & platform::kAttributeDirectory) != 0;
  return true;
}

bool MemoryFileSystem::OpenWithBackupSemantics(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (auto e = Injected(Call::OpenWithBackupSemantics, Key(path))) {
    platform::SetLastError(*e);
    return false;
  }
  if (real_) return real_->OpenWithBackupSemantics(path);
  return MemoryAttributes(Key(path)) != platform::kInvalidFileAttributes;
}

void MemoryFileSystem::CutWhileRead(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  cut_.insert(Key(path));
}

namespace {
class CutBytes final : public platform::FileBytes {
 public:
  // view_ is set from bytes_ only after bytes_ is built, so it refers to this object's own copy.
  explicit CutBytes(std::string bytes) : bytes_(std::move(bytes)) { view_ = bytes_; }
  bool Cut() const override { return true; }

 private:
  std::string bytes_;
};
}  // namespace

uint32_t MemoryFileSystem::OpenFileBytes(const std::string& path,
                                         std::unique_ptr<platform::FileBytes>& bytes) {
  bool cut;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The lock is released before ReadWholeFile, which takes mutex_ itself; std::mutex is not
    // recursive.
    cut = cut_.count(Key(path)) != 0;
  }
  if (!cut) return FileSystem::OpenFileBytes(path, bytes);
  std::string contents;
  // A cut file is read whole through this class, so read faults and open counts still apply to it.
  if (uint32_t error = ReadWholeFile(path, contents)) return error;
  bytes = std::make_unique<CutBytes>(std::move(contents));
  return platform::kErrorSuccess;
}

uint32_t MemoryFileSystem::ReadWholeFile(const std::string& path, std::string& contents) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::string key = Key(path);
  if (auto e = InjectedOpen(Call::Read, key)) return *e;
  if (real_) return real_->ReadWholeFile(path, contents);
  if (FolderPresent(key)) return platform::kErrorAccessDenied;
  auto it = files_.find(key);
  if (it == files_.end())
    return ParentPresent(key) ? platform::kErrorFileNotFound : platform::kErrorPathNotFound;
  ++opens_[key];
  contents = it->second;
  return platform::kErrorSuccess;
}

uint32_t MemoryFileSystem::Write(Call call, const std::string& path, std::string_view contents) {
  const std::string key = Key(path);
  // No lock here: both public write calls already hold mutex_ when they call this.
  const std::optional<Fault> fault = Matching(call, key);
  if (fault || real_) ++opens_[key];
  // A fault without keptBytes fails before anything is written.
  if (fault && !fault->keptBytes) return fault->error;
  // A write cut short leaves what it wrote: the first bytes, then the failure.
  const std::string_view written = fault ? contents.substr(0, *fault->keptBytes) : contents;
  uint32_t error;
  if (real_) {
    error = call == Call::Write ? real_->WriteWholeFileExclusive(path, written)
                                : real_->WriteWholeFileFlushed(path, written);
  } else if (FolderPresent(key)) {
    error = platform::kErrorAccessDenied;
  } else if (!ParentPresent(key)) {
    error = platform::kErrorPathNotFound;
  } else {
    // Counted here only when the fault path above has not already counted this attempt.
    if (!fault) ++opens_[key];
    files_[key] = std::string(written);
    error = platform::kErrorSuccess;
  }
  // A cut-short write that landed still reports the fault's error, but if the write itself failed
  // its own error wins. For example, keptBytes 3 over "abcdef" leaves "abc" and returns
  // fault->error.
  return fault && error == platform::kErrorSuccess ? fault->error : error;
}

uint32_t MemoryFileSystem::WriteWholeFileExclusive(const std::string& path,
                                                   std::string_view contents) {
  std::lock_guard<std::mutex> lock(mutex_);
  return Write(Call::Write, path, contents);
}

uint32_t MemoryFileSystem::WriteWholeFileFlushed(const std::string& path,
                                                 std::string_view contents) {
  std::lock_guard<std::mutex> lock(mutex_);
  return Write(Call::WriteFlushed, path, contents);
}

uint32_t MemoryFileSystem::MoveReplacing(const std::string& from, const std::string& to) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::string source = Key(from), target = Key(to);
  // Faults and open counts go by the target path only.
  if (auto e = InjectedOpen(Call::Move, target)) return *e;
  if (real_) return real_->MoveReplacing(from, to);
  if (FolderPresent(target)) return platform::kErrorAccessDenied;
  if (!ParentPresent(target)) return platform::kErrorPathNotFound;
  auto it = files_.find(source);
  if (it == files_.end())
    return ParentPresent(source) ? platform::kErrorFileNotFound : platform::kErrorPathNotFound;
  ++opens_[target];
  files_[target] = std::move(it->second);
  files_.erase(source);
  return platform::kErrorSuccess;
}

uint32_t MemoryFileSystem::RemoveFile(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::string key = Key(path);
  if (auto e = Injected(Call::Remove, key)) return *e;
  if (real_) return real_->RemoveFile(path);
  if (FolderPresent(key)) return platform::kErrorAccessDenied;
  // erase returns the number removed, so 0 means there was no such file.
  if (files_.erase(key) == 0)
    return ParentPresent(key) ? platform::kErrorFileNotFound : platform::kErrorPathNotFound;
  return platform::kErrorSuccess;
}

uint32_t MemoryFileSystem::AppendToFile(const std::string& path, std::string_view bytes,
                                        uint64_t* size) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::string key = Key(path);
  if (auto e = InjectedOpen(Call::Append, key)) return *e;
  if (real_) return real_->AppendToFile(path, bytes, size);
  if (FolderPresent(key)) return platform::kErrorAccessDenied;
  if (!ParentPresent(key)) return platform::kErrorPathNotFound;
  ++opens_[key];
  // operator[] creates an empty file when none exists, so appending to a new name in an existing
  // folder makes the file.
  std::string& file = files_[key];
  file.append(bytes);
  if (size != nullptr) *size = file.size();
  return platform::kErrorSuccess;
}

bool MemoryFileSystem::MakeDirectory(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::string key = Key(path);
  if (auto e = Injected(Call::MakeDirectory, key)) {
    platform::SetLastError(*e);
    return false;
  }
  if (real_) return real_->MakeDirectory(path);
  // An existing file of the same name also blocks the folder.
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

std::string MemoryFileSystem::TempFolder() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Matching gets an empty key here, so only faults registered with an empty path reach
  // TempFolder.
  if (auto e = Injected(Call::TempFolder, {})) {
    platform::SetLastError(*e);
    return {};
  }
  return real_ ? real_->TempFolder() : temp_;
}

}  // namespace testing_support
