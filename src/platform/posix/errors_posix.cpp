/*
 * Keeps a per-thread last-error code and turns errno values into the Windows error codes the rest
 * of the program expects. WindowsError picks the code and looks at the path only for ENOENT, to
 * tell a missing parent folder from a missing file. SetLastErrorFromErrno stores that code for the
 * calling thread and also returns it.
 */
#include "platform/posix/errors_posix.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/errors.h"

namespace platform {

namespace {
// thread_local, so a code set on one thread is never seen by LastError on another.
thread_local uint32_t lastError = 0;
}

uint32_t LastError() { return lastError; }
void SetLastError(uint32_t code) { lastError = code; }

namespace posix {

namespace {
// Windows says "path not found" when a folder on the way is missing, "file not found" otherwise.
bool ParentMissing(const std::string& path) {
  size_t slash = path.find_last_of('/');
  // No slash, or a slash at 0, means the parent is the current folder or the root, which counts as
  // present. For "/a/b" it checks "/a", and a file named "/a" counts as a missing folder.
  if (slash == std::string::npos || slash == 0) return false;
  struct stat st;
  return ::stat(path.substr(0, slash).c_str(), &st) != 0 || !S_ISDIR(st.st_mode);
}
}  // namespace

uint32_t WindowsError(int e, const std::string* path) {
  switch (e) {
    case 0:
      return kErrorSuccess;
    case ENOENT:
      return (path && ParentMissing(*path)) ? kErrorPathNotFound : kErrorFileNotFound;
    case ENOTDIR:
      return kErrorPathNotFound;
    case ECONNREFUSED:
      return kErrorFileNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
      return kErrorAccessDenied;
    case EBADF:
      return kErrorInvalidHandle;
    case EAGAIN:  // a full socket backlog; lock conflicts are mapped where the lock is taken
      return kErrorPipeBusy;
    case ENAMETOOLONG:
      return kErrorFilenameExcedRange;
    case EEXIST:
      return kErrorAlreadyExists;
    case EPIPE:
      return kErrorNoData;
    case ECONNRESET:
      return kErrorBrokenPipe;
    case ETIMEDOUT:
      return kErrorSemTimeout;
    case ENOSPC:
      return kErrorDiskFull;
    case ENOTCONN:
      return kErrorPipeNotConnected;
    case EINVAL:
    case ELOOP:
      return kErrorInvalidName;
    case ENOMEM:
      return kErrorNotEnoughMemory;
    default:
      return kErrorGenFailure;
  }
}

// errno is read as the argument before WindowsError runs, so the stat inside ParentMissing cannot
// change the code.
uint32_t SetLastErrorFromErrno(const std::string* path) {
  uint32_t code = WindowsError(errno, path);
  SetLastError(code);
  return code;
}

// A NUL inside the string would cut the path short at c_str(), so callers refuse such paths before
// any system call.
bool HasNul(const std::string& path) { return path.find('\0') != std::string::npos; }

}  // namespace posix
}  // namespace platform
