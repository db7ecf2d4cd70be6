// Files and folders over POSIX calls. Windows share modes are emulated with flock on the whole
// file: reading with others denied write takes a shared lock, exclusive writing an exclusive
// one. flock locks belong to the open file, so two opens in one process conflict as well.
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/posix/errors_posix.h"
#include "platform/system_files.h"

namespace platform {

using posix::HasNul;
using posix::SetLastErrorFromErrno;

namespace {

// Owns one descriptor and closes it when destroyed unless release() handed it out; copying is
// deleted so the descriptor is closed only once.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// Takes the lock without waiting; a lock held elsewhere is a sharing violation.
uint32_t Lock(int fd, int operation) {
  // Returns 0 on success, so callers can write if (uint32_t e = Lock(...)). An interrupted call is
  // retried, and errors other than a held lock go through WindowsError without a path.
  while (::flock(fd, operation | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    return errno == EWOULDBLOCK ? kErrorSharingViolation : posix::WindowsError(errno);
  }
  return kErrorSuccess;
}

int OpenRetryingEintr(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    // O_CLOEXEC keeps descriptors, and with them the flock locks, out of programs started by exec.
    fd = ::open(path, flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Only '*' and '?' count as wildcards; brackets are passed to fnmatch as they stand.
bool HasWildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

}  // namespace

uint32_t SystemFiles::FileAttributes(const std::string& path) {
  if (HasNul(path)) {
    SetLastError(kErrorInvalidName);
    return kInvalidFileAttributes;
  }
  struct stat st;
  // lstat, so a symbolic link is described itself rather than through its target.
  if (::lstat(path.c_str(), &st) != 0) {
    SetLastErrorFromErrno(&path);
    return kInvalidFileAttributes;
  }
  uint32_t attributes = 0;
  if (S_ISLNK(st.st_mode)) {
    attributes |= kAttributeReparsePoint;
    struct stat target;
    // stat follows the link: a link to a folder gets Directory besides ReparsePoint, while a
    // dangling link gets ReparsePoint alone.
    if (::stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode))
      attributes |= kAttributeDirectory;
  } else if (S_ISDIR(st.st_mode)) {
    attributes |= kAttributeDirectory;
  }
  if (attributes == 0) attributes = kAttributeArchive;  // as a fresh file has
  SetLastError(kErrorSuccess);
  return attributes;
}

bool SystemFiles::FindFirst(const std::string& path, bool* isDirectory) {
  // A trailing slash names no file and gives file-not-found; an empty path or one with a NUL gives
  // invalid-name.
  if (HasNul(path) || path.empty() || path.back() == '/') {
    SetLastError(path.empty() || HasNul(path) ? kErrorInvalidName : kErrorFileNotFound);
    return false;
  }
  size_t slash = path.find_last_of('/');
  std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  std::string pattern = slash == std::string::npos ? path : path.substr(slash + 1);
  // Wildcards are matched only in the last component, so one in a folder name is refused.
  if (HasWildcard(folder)) {
    SetLastError(kErrorInvalidName);
    return false;
  }
  // Always reports success. It stats the found path, following links, so a link to a folder
  // reports a directory; isDirectory may be null.
  auto report = [&](const std::string& found) {
    struct stat st;
    bool dir = ::stat(found.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    if (isDirectory) *isDirectory = dir;
    SetLastError(kErrorSuccess);
    return true;
  };
  if (!HasWildcard(pattern)) {
    struct stat st;
    // Without wildcards only existence is tested; lstat finds a dangling link as well.
    if (::lstat(path.c_str(), &st) != 0) {
      SetLastErrorFromErrno(&path);
      return false;
    }
    return report(path);
  }
  if (pattern == "*.*") pattern = "*";  // Windows matches names without a dot too
  // Windows lists "." and ".." first.
  for (const char* dot : {".", ".."}) {
    // fnmatch with flags 0 lets '*' match a leading dot, so "*" and "*.*" report "." before any
    // real entry.
    if (::fnmatch(pattern.c_str(), dot, 0) == 0)
      return report(folder + "/" + dot);
  }
  DIR* d = ::opendir(folder.c_str());
  if (!d) {
    SetLastErrorFromErrno(&folder);
    // The folder lies on the way to the name, so its absence is reported as path-not-found.
    if (LastError() == kErrorFileNotFound) SetLastError(kErrorPathNotFound);
    return false;
  }
  bool found = false;
  std::string name;
  // The first match in readdir order wins; the order is whatever the folder returns, not sorted.
  while (dirent* e = ::readdir(d)) {
    if (::fnmatch(pattern.c_str(), e->d_name, 0) == 0) {
      name = e->d_name;
      found = true;
      break;
    }
  }
  ::closedir(d);
  if (!found) {
    SetLastError(kErrorFileNotFound);
    return false;
  }
  return report(folder + "/" + name);
}

bool SystemFiles::OpenWithBackupSemantics(const std::string& path) {
  if (HasNul(path)) {
    SetLastError(kErrorInvalidName);
    return false;
  }
  // The descriptor only proves the path can be opened read-only and is closed again at once by Fd;
  // folders open too.
  Fd fd(OpenRetryingEintr(path.c_str(), O_RDONLY));
  if (fd.get() < 0) {
    SetLastErrorFromErrno(&path);
    return false;
  }
  SetLastError(kErrorSuccess);
  return true;
}

namespace {

// Opens the file for reading with others denied write (the shared lock); *fd owns it then.
uint32_t OpenLockedForReading(const std::string& path, int* fd, struct stat& st) {
  // The order is open, fstat, refuse folders, then lock. On every early return the Fd closes the
  // descriptor, so nothing leaks and no lock is left held.
  if (HasNul(path) || path.empty()) return kErrorInvalidName;
  Fd opened(OpenRetryingEintr(path.c_str(), O_RDONLY));
  if (opened.get() < 0) return posix::WindowsError(errno, &path);
  if (::fstat(opened.get(), &st) != 0) return posix::WindowsError(errno);
  // A folder opens read-only here, so it is refused explicitly with access-denied.
  if (S_ISDIR(st.st_mode)) return kErrorAccessDenied;
  if (uint32_t e = Lock(opened.get(), LOCK_SH)) return e;
  *fd = opened.release();
  return kErrorSuccess;
}

uint32_t ReadAll(const Fd& fd, const struct stat& st, std::string& contents) {
  std::string data;
  // Only a regular file's size is a useful guess for reserve; reading goes on until read returns
  // 0, so a file that grew meanwhile is still read whole.
  if (S_ISREG(st.st_mode) && st.st_size > 0) data.reserve(static_cast<size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return posix::WindowsError(errno);
    }
    if (n == 0) break;
    data.append(buffer, static_cast<size_t>(n));
  }
  // contents is assigned only on success, so a failed read leaves the caller's string as it was.
  contents = std::move(data);
  return kErrorSuccess;
}

}  // namespace

uint32_t SystemFiles::ReadWholeFile(const std::string& path, std::string& contents) {
  int opened = -1;
  struct stat st;
  if (uint32_t e = OpenLockedForReading(path, &opened, st)) return e;
  // The temporary Fd closes the descriptor after the read, which also gives up the shared lock.
  return ReadAll(Fd(opened), st, contents);
}

namespace {

// A mapped file read past its end faults; another program may cut the file while it is read.
// The one mapping that is read at a time is known to the fault handler, which puts zero pages
// in place of what was cut and notes it, so that the reading ends and is reported, where the
// process would otherwise die.
struct GuardedMapping {
  // nullptr means no mapping is guarded; the value 1 reserves the slot while a mapping is set up.
  // With length 0 no fault address can match.
  std::atomic<char*> base{nullptr};
  std::atomic<size_t> length{0};
  // Set by the fault handler and cleared when each new mapping is guarded.
  std::atomic<bool> cut{false};
};
GuardedMapping gGuarded;
// Saved once when the handler is installed, and restored for faults outside the guarded mapping.
struct sigaction gPreviousBusAction;

void OnBusError(int signal, siginfo_t* info, void* context) {
  char* const base = gGuarded.base.load();
  char* const at = static_cast<char*>(info->si_addr);
  const size_t length = gGuarded.length.load();
  // With base at 1 and length 0 during setup, no address falls in range, so such faults go to the
  // previous action.
  if (base != nullptr && at >= base && at < base + length) {
    const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    // Rounds down to a page start: with 4096-byte pages and a fault at base+10000, from is
    // base+8192, since mmap returns page-aligned bases.
    char* const from = reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(at) & ~(page - 1));
    // MAP_FIXED replaces the pages from there to the end with zero-filled anonymous ones;
    // returning then lets the faulting read run again and see zeros.
    if (::mmap(from, static_cast<size_t>(base + length - from), PROT_READ,
               MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) {
      gGuarded.cut.store(true);
      return;
    }
  }
  // Not ours: as if this handler had never been there.
  ::sigaction(SIGBUS, &gPreviousBusAction, nullptr);
  // A SIG_DFL or SIG_IGN previous action is not called; returning then re-runs the faulting access
  // under the restored action.
  if (gPreviousBusAction.sa_flags & SA_SIGINFO) {
    if (gPreviousBusAction.sa_sigaction != nullptr)
      gPreviousBusAction.sa_sigaction(signal, info, context);
  } else if (gPreviousBusAction.sa_handler != SIG_DFL && gPreviousBusAction.sa_handler != SIG_IGN) {
    gPreviousBusAction.sa_handler(signal);
  }
}

bool GuardBusErrors() {
  // Installed once per process by the static initializer; a failed install is cached, and
  // OpenFileBytes then always reads instead of mapping.
  static const bool installed = [] {
    struct sigaction action = {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    return ::sigaction(SIGBUS, &action, &gPreviousBusAction) == 0;
  }();
  return installed;
}

// Serves the file straight from the mapping. It keeps its own descriptor, so the shared lock lasts
// as long as the bytes. It frees the guard slot when destroyed.
class MappedBytes final : public FileBytes {
 public:
  MappedBytes(int fd, char* base, size_t size) : fd_(fd), base_(base), size_(size) {
    view_ = std::string_view(base, size);
  }
  ~MappedBytes() override {
    // The slot is cleared before munmap, so a later mapping can take it and a fault at these
    // addresses is no longer treated as a cut.
    gGuarded.base.store(nullptr);
    gGuarded.length.store(0);
    ::munmap(base_, size_);
    ::close(fd_);  // and with it the shared lock
  }
  // Only one mapping is guarded at a time, so the shared flag refers to this one.
  bool Cut() const override { return gGuarded.cut.load(); }

 private:
  void Release(size_t offset) override {
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    // Gives back only whole pages before offset: with 4096-byte pages and offset 10000, upTo is
    // 8192 and the pages from released_ up to 8192 are dropped. A private, unwritten file mapping
    // re-reads dropped pages from the file if they are touched again.
    const size_t upTo = offset / page * page;
    if (upTo > released_) ::madvise(base_ + released_, upTo - released_, MADV_DONTNEED);
    released_ = upTo;
    nextRelease_ = offset + kReleaseStep;
  }

  int fd_;
  char* base_;
  size_t size_;
  // Byte count from base_ already handed back by Release; always a multiple of the page size.
  size_t released_ = 0;
};

}  // namespace

uint32_t SystemFiles::OpenFileBytes(const std::string& path, std::unique_ptr<FileBytes>& bytes) {
  int opened = -1;
  struct stat st;
  if (uint32_t e = OpenLockedForReading(path, &opened, st)) return e;
  Fd fd(opened);
  // Only a regular file that is not empty maps, and one mapping at a time is guarded; anything
  // else is read as always.
  char* expected = nullptr;
  if (S_ISREG(st.st_mode) && st.st_size > 0 && GuardBusErrors() &&
      gGuarded.base.compare_exchange_strong(expected, reinterpret_cast<char*>(1))) {
    const size_t size = static_cast<size_t>(st.st_size);
    void* base = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd.get(), 0);
    if (base != MAP_FAILED) {
      ::madvise(base, size, MADV_SEQUENTIAL);
      // base is stored last, so the handler never sees a new base with an old length or cut flag.
      gGuarded.cut.store(false);
      gGuarded.length.store(size);
      gGuarded.base.store(static_cast<char*>(base));
      // fd closes its own copy on return; the duplicate keeps the same open file, and so its flock
      // lock, for MappedBytes.
      const int kept = ::dup(fd.get());
      if (kept >= 0) {
        bytes = std::make_unique<MappedBytes>(kept, static_cast<char*>(base), size);
        return kErrorSuccess;
      }
      ::munmap(base, size);
    }
    // Any failure after the slot was taken frees it again, and the file is read instead.
    gGuarded.length.store(0);
    gGuarded.base.store(nullptr);
  }
  std::string contents;
  if (uint32_t e = ReadAll(fd, st, contents)) return e;
  bytes = BytesReadWhole(std::move(contents));
  return kErrorSuccess;
}

namespace {

uint32_t WriteWhole(const std::string& path, std::string_view contents, bool flush) {
  if (HasNul(path) || path.empty()) return kErrorInvalidName;
  struct stat st;
  // A folder is refused up front with access-denied, before open can report it some other way.
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return kErrorAccessDenied;
  // No O_TRUNC: the file is cut only once the exclusive lock is ours.
  Fd fd(OpenRetryingEintr(path.c_str(), O_WRONLY | O_CREAT, 0666));
  if (fd.get() < 0) return posix::WindowsError(errno, &path);
  // Only a file that nobody else holds locked gets truncated. A failure after ftruncate leaves it
  // cut or partly written.
  if (uint32_t e = Lock(fd.get(), LOCK_EX)) return e;
  if (::ftruncate(fd.get(), 0) != 0) return posix::WindowsError(errno);
  const char* p = contents.data();
  size_t left = contents.size();
  while (left > 0) {
    ssize_t n = ::write(fd.get(), p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return posix::WindowsError(errno);
    }
    // write may take fewer bytes than asked; the loop moves on past what was written until nothing
    // is left.
    p += n;
    left -= static_cast<size_t>(n);
  }
  // flush adds fsync, so the data is on disk before success is reported.
  if (flush && ::fsync(fd.get()) != 0) return posix::WindowsError(errno);
  return kErrorSuccess;
}

}  // namespace

uint32_t SystemFiles::WriteWholeFileExclusive(const std::string& path, std::string_view contents) {
  // No fsync; WriteWholeFileFlushed is the same write with one.
  return WriteWhole(path, contents, false);
}

uint32_t SystemFiles::WriteWholeFileFlushed(const std::string& path, std::string_view contents) {
  return WriteWhole(path, contents, true);
}

uint32_t SystemFiles::MoveReplacing(const std::string& from, const std::string& to) {
  if (HasNul(from) || HasNul(to) || from.empty() || to.empty()) return kErrorInvalidName;
  // Held for the move, so that no other process takes the file between the look and the move.
  Fd held(OpenRetryingEintr(to.c_str(), O_RDONLY));
  // A missing target is not an error: the rename then simply creates it. An existing one that
  // another holder has locked gives a sharing violation.
  if (held.get() >= 0) {
    if (uint32_t e = Lock(held.get(), LOCK_EX)) return e;
  }
  // The error is mapped against from, so a missing source parent gives path-not-found.
  if (::rename(from.c_str(), to.c_str()) != 0) return posix::WindowsError(errno, &from);
  const size_t slash = to.rfind('/');
  // "/a/b.txt" syncs folder "/a/", and "b.txt" syncs "."; syncing the folder makes the rename
  // itself durable. If the folder cannot be opened, the sync is skipped.
  Fd folder(OpenRetryingEintr(slash == std::string::npos ? "." : to.substr(0, slash + 1).c_str(),
                              O_RDONLY | O_DIRECTORY));
  if (folder.get() >= 0 && ::fsync(folder.get()) != 0) return posix::WindowsError(errno);
  return kErrorSuccess;
}

uint32_t SystemFiles::RemoveFile(const std::string& path) {
  if (HasNul(path) || path.empty()) return kErrorInvalidName;
  struct stat st;
  // lstat, so a link to a folder is unlinked as a link, while a real folder is refused with
  // access-denied.
  if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return kErrorAccessDenied;
  if (::unlink(path.c_str()) != 0) return posix::WindowsError(errno, &path);
  return kErrorSuccess;
}

uint32_t SystemFiles::AppendToFile(const std::string& path, std::string_view bytes,
                                   uint64_t* size) {
  if (HasNul(path) || path.empty()) return kErrorInvalidName;
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return kErrorAccessDenied;
  // O_APPEND places each write at the current end, even with several writers.
  Fd fd(OpenRetryingEintr(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0666));
  if (fd.get() < 0) return posix::WindowsError(errno, &path);
  // One write, so that lines of processes appending at once do not mix.
  ssize_t n;
  do {
    n = ::write(fd.get(), bytes.data(), bytes.size());
  } while (n < 0 && errno == EINTR);
  if (n < 0) return posix::WindowsError(errno);
  // A short write is reported as disk-full rather than retried, since a second write could land
  // after another process's data.
  if (static_cast<size_t>(n) != bytes.size()) return kErrorDiskFull;
  // The size is the file's length after this append, read back with fstat; it is 0 if fstat fails.
  if (size != nullptr) *size = ::fstat(fd.get(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
  return kErrorSuccess;
}

bool SystemFiles::MakeDirectory(const std::string& path) {
  if (HasNul(path) || path.empty()) {
    SetLastError(path.empty() ? kErrorPathNotFound : kErrorInvalidName);
    return false;
  }
  if (::mkdir(path.c_str(), 0777) != 0) {
    uint32_t code = posix::WindowsError(errno, &path);
    // ENOENT from mkdir means a folder on the way is missing, so file-not-found is always turned
    // into path-not-found here.
    if (code == kErrorFileNotFound) code = kErrorPathNotFound;
    SetLastError(code);
    return false;
  }
  SetLastError(kErrorSuccess);
  return true;
}

std::string SystemFiles::TempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  // TMPDIR is used when set and non-empty, otherwise /tmp; the result always ends in '/', so names
  // can be appended directly.
  std::string path = (tmp && *tmp) ? tmp : "/tmp";
  if (path.back() != '/') path += '/';
  return path;
}

char PathDelimiter() { return '/'; }

FileSystem& SystemFileSystem() {
  // One instance per process, built on first use.
  static SystemFiles files;
  return files;
}

bool RemoveTree(const std::string& path) {
  if (path.empty() || HasNul(path)) return false;
  std::error_code error;
  std::filesystem::remove_all(path, error);
  // Succeeds only if remove_all reported no error and the path is gone afterwards; a path that
  // never existed counts as removed.
  return !error && ::access(path.c_str(), F_OK) != 0;
}

FileHold::FileHold(const std::string& path, bool exclusive) {
  if (HasNul(path)) return;
  // The exclusive form creates the file if needed and opens it read-write; the shared form needs
  // an existing file.
  int fd = OpenRetryingEintr(path.c_str(), exclusive ? O_RDWR | O_CREAT : O_RDONLY, 0666);
  if (fd < 0) return;
  if (Lock(fd, exclusive ? LOCK_EX : LOCK_SH) != kErrorSuccess) {
    ::close(fd);
    return;
  }
  // handle_ is set only once the lock is held, so the destructor closes only a locked descriptor.
  handle_ = fd;
  ok_ = true;
}

FileHold::~FileHold() {
  // Closing the descriptor releases the flock lock with it.
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

}  // namespace platform
