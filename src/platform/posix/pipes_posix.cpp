// Pipes as Unix domain stream sockets under <temp>/ZVTempDir/pipe/, with the Windows error
// codes and wait behaviour the client expects (Wine's, where Windows leaves a choice).
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/pipe_server.h"
#include "platform/pipes.h"
#include "platform/posix/errors_posix.h"

namespace platform {
namespace {

// CLOCK_MONOTONIC does not jump when the wall clock is changed, so deadlines built from it are
// measured correctly.
int64_t MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

bool Unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '_' || c == '-';
}

// Every byte outside letters, digits, '.', '_' and '-' becomes %XX in upper-case hex, so '/'
// cannot leave the pipe folder. A leading '.' is encoded as well: "a b" gives "a%20b", "..x" gives
// "%2E.x".
std::string EncodeName(const std::string& name) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (Unreserved(c) && !(i == 0 && c == '.')) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

// TempFolder always ends in '/', so the pieces join without a separator.
std::string PipeFolder() { return SystemFileSystem().TempFolder() + "ZVTempDir/pipe/"; }

// Splits \\COMPUTER\pipe\NAME. 0 when it names a local pipe, else the Windows error.
uint32_t ParsePipePath(const std::string& path, std::string* name) {
  // "\\.\pipe\foo" gives name "foo" and 0. "\\host\pipe\foo" gives bad-net-path, "\\.\pipe\" gives
  // file-not-found, and a missing "pipe\" part (matched without regard to case) gives
  // invalid-name.
  if (path.size() < 2 || path[0] != '\\' || path[1] != '\\') return kErrorInvalidName;
  size_t end = path.find('\\', 2);
  if (end == std::string::npos) return kErrorInvalidName;
  std::string computer = path.substr(2, end - 2);
  std::string rest = path.substr(end + 1);
  if (rest.size() < 5 || strncasecmp(rest.c_str(), "pipe\\", 5) != 0) return kErrorInvalidName;
  if (computer != ".") return kErrorBadNetPath;
  *name = rest.substr(5);
  return name->empty() ? kErrorFileNotFound : 0;
}

bool FillAddress(const std::string& socketPath, sockaddr_un* address) {
  std::memset(address, 0, sizeof *address);
  address->sun_family = AF_UNIX;
  // sun_path must hold the path and its NUL, so a path of exactly its size is already too long.
  if (socketPath.size() >= sizeof address->sun_path) return false;
  std::memcpy(address->sun_path, socketPath.c_str(), socketPath.size() + 1);
  return true;
}

bool SetBlocking(int fd, bool blocking) {
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return false;
  flags = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
  return fcntl(fd, F_SETFL, flags) == 0;
}

// One non-blocking connect, so a full backlog answers at once instead of blocking.
int TryConnect(const std::string& socketPath, uint32_t* error) {
  sockaddr_un address;
  if (!FillAddress(socketPath, &address)) {
    *error = kErrorFilenameExcedRange;
    return -1;
  }
  // A full backlog or a connect still in progress both come back as pipe-busy, directly or through
  // WindowsError. A socket file with no listener gives ECONNREFUSED, which maps to file-not-found.
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    *error = posix::WindowsError(errno);
    return -1;
  }
  int rc;
  do {
    rc = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    int e = errno;
    close(fd);
    *error = (e == EINPROGRESS) ? kErrorPipeBusy : posix::WindowsError(e);
    return -1;
  }
  // The connection is switched back to blocking, so Read and Write wait for data; the result is
  // not checked.
  SetBlocking(fd, true);
  return fd;
}

// Owns the connected socket and closes it on destruction.
class SocketConnection final : public PipeConnection {
 public:
  explicit SocketConnection(int fd) : fd_(fd) {}
  ~SocketConnection() override { close(fd_); }

  bool Write(const void* data, size_t size, size_t* written, uint32_t* error) override {
    const char* p = static_cast<const char*>(data);
    size_t done = 0;
    while (done < size) {
      // MSG_NOSIGNAL turns a closed peer into EPIPE, which maps to no-data, instead of a SIGPIPE.
      // Each send is capped at INT_MAX bytes, and on failure written still reports what went out.
      ssize_t n = send(fd_, p + done, std::min<size_t>(size - done, INT_MAX), MSG_NOSIGNAL);
      if (n < 0) {
        if (errno == EINTR) continue;
        *written = done;
        *error = posix::WindowsError(errno);
        return false;
      }
      done += static_cast<size_t>(n);
    }
    *written = done;
    return true;
  }

  bool Read(void* buffer, size_t size, size_t* read, uint32_t* error) override {
    *read = 0;
    // A zero-byte read succeeds without touching the socket, so it can never be mistaken for the
    // peer closing.
    if (size == 0) return true;
    for (;;) {
      // Returns as soon as any bytes arrive, which may be fewer than size.
      ssize_t n = recv(fd_, buffer, std::min<size_t>(size, INT_MAX), 0);
      if (n > 0) {
        *read = static_cast<size_t>(n);
        return true;
      }
      if (n == 0) {
        *error = kErrorBrokenPipe;
        return false;
      }
      if (errno == EINTR) continue;
      *error = posix::WindowsError(errno);
      return false;
    }
  }

 private:
  int fd_;
};

// A successful wait has connected already; the next open of the same pipe takes that
// connection, as on Windows the next open takes the instance the wait found free.
struct Reserved {
  std::mutex lock;
  std::string socketPath;
  int fd = -1;
  void Drop() {
    if (fd >= 0) close(fd);
    fd = -1;
    socketPath.clear();
  }
};
Reserved& Reservation() {
  static Reserved reserved;
  return reserved;
}

class SocketTransport final : public PipeTransport {
 public:
  std::unique_ptr<PipeConnection> Open(const std::string& pipePath, uint32_t* error) override {
    std::string name;
    if (uint32_t e = ParsePipePath(pipePath, &name)) {
      *error = e;
      return nullptr;
    }
    std::string socketPath = PipeFolder() + EncodeName(name);
    {
      Reserved& r = Reservation();
      std::lock_guard<std::mutex> hold(r.lock);
      // The reservation is used only for the same socket path; any other Open throws it away.
      if (r.fd >= 0 && r.socketPath == socketPath) {
        // The descriptor is taken out before Drop, so Drop clears the slot without closing the
        // handed-over socket.
        int fd = std::exchange(r.fd, -1);
        r.Drop();
        return std::make_unique<SocketConnection>(fd);
      }
      r.Drop();
    }
    int fd = TryConnect(socketPath, error);
    if (fd < 0) return nullptr;
    return std::make_unique<SocketConnection>(fd);
  }

  bool Wait(const std::string& pipePath, uint32_t timeoutMs, uint32_t* error) override {
    std::string name;
    if (uint32_t e = ParsePipePath(pipePath, &name)) {
      *error = e;
      return false;
    }
    std::string socketPath = PipeFolder() + EncodeName(name);
    // 0xFFFFFFFF means wait forever; any other value is a limit in milliseconds.
    const bool forever = timeoutMs == 0xFFFFFFFFu;
    const int64_t deadline = MonotonicMs() + timeoutMs;
    for (;;) {
      uint32_t e = 0;
      int fd = TryConnect(socketPath, &e);
      if (fd >= 0) {
        Reserved& r = Reservation();
        std::lock_guard<std::mutex> hold(r.lock);
        r.Drop();
        r.fd = fd;
        r.socketPath = socketPath;
        return true;
      }
      // Only busy is retried. Any other error, such as a missing pipe, ends the wait at once.
      if (e != kErrorPipeBusy) {
        *error = e;
        return false;
      }
      int64_t left = deadline - MonotonicMs();
      if (!forever && left <= 0) {
        *error = kErrorSemTimeout;
        return false;
      }
      // Polls every 5 ms and never sleeps past the deadline: a 12 ms timeout sleeps about 5, 5 and
      // 2 ms.
      platform::Sleep(static_cast<uint32_t>(forever ? 5 : std::min<int64_t>(5, left)));
    }
  }
};


class SocketServer final : public PipeServer {
 public:
  ~SocketServer() override {
    // The occupant connections are closed first, then the listening socket.
    for (int fd : occupants_) close(fd);
    if (fd_ >= 0) close(fd_);
    // Remove the socket only while it is still the one this server bound.
    struct stat st {};
    if (!socketPath_.empty() && stat(socketPath_.c_str(), &st) == 0 && st.st_ino == ino_ &&
        st.st_dev == dev_) {
      unlink(socketPath_.c_str());
    }
  }

  // Creates the folders with mode 0700, refuses a name a live server holds, replaces a stale
  // socket file, then binds, records the inode and listens. Only the second mkdir's failure
  // counts; EEXIST is fine.
  bool Start(const std::string& name, bool busy, uint32_t* error) {
    if (name.empty()) {
      *error = kErrorInvalidName;
      return false;
    }
    std::string zv = SystemFileSystem().TempFolder() + "ZVTempDir";
    mkdir(zv.c_str(), 0700);
    std::string folder = PipeFolder();
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
      *error = posix::WindowsError(errno);
      return false;
    }
    std::string socketPath = folder + EncodeName(name);
    sockaddr_un address;
    if (!FillAddress(socketPath, &address)) {
      *error = kErrorFilenameExcedRange;
      return false;
    }
    // A socket left by a server that is gone is replaced; a live one keeps its name.
    uint32_t probeError = 0;
    int probe = TryConnect(socketPath, &probeError);
    // Both a completed connect and a busy answer mean a live server owns the name, so starting
    // fails with access-denied.
    if (probe >= 0 || probeError == kErrorPipeBusy) {
      if (probe >= 0) close(probe);
      *error = kErrorAccessDenied;
      return false;
    }
    // bind fails on an existing path, so the socket file left by a dead server is removed first.
    unlink(socketPath.c_str());
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      *error = posix::WindowsError(errno);
      return false;
    }
    struct stat st {};
    // Device and inode let the destructor tell its own socket from one bound later under the same
    // name.
    if (stat(socketPath.c_str(), &st) == 0) {
      ino_ = st.st_ino;
      dev_ = st.st_dev;
    }
    socketPath_ = socketPath;
    // A busy server asks for the smallest backlog, so fewer of its own connections are needed to
    // fill it.
    if (listen(fd_, busy ? 0 : 64) != 0) {
      *error = posix::WindowsError(errno);
      return false;
    }
    busy_ = busy;
    if (busy) {
      // Fill the backlog with connections of our own and never accept: every client is busy.
      for (int i = 0; i < 64; ++i) {
        uint32_t e = 0;
        int fd = TryConnect(socketPath, &e);
        // Stops at the first connect that fails, which is expected once the backlog is full; at
        // most 64 are made.
        if (fd < 0) break;
        occupants_.push_back(fd);
      }
    }
    return true;
  }

  std::unique_ptr<PipeConnection> Accept(uint32_t* error) override { return AcceptFor(0xFFFFFFFFu, error); }

  std::unique_ptr<PipeConnection> AcceptFor(uint32_t timeoutMs, uint32_t* error) override {
    if (busy_) {
      // The backlog holds only our own connections; accepting one would free a place.
      platform::Sleep(timeoutMs == 0xFFFFFFFFu ? 1000 : timeoutMs);
      *error = kErrorWaitTimeout;
      return nullptr;
    }
    const bool forever = timeoutMs == 0xFFFFFFFFu;
    const int64_t deadline = MonotonicMs() + timeoutMs;
    for (;;) {
      // left is clamped at 0, so a deadline already passed makes poll return at once.
      int64_t left = forever ? -1 : std::max<int64_t>(0, deadline - MonotonicMs());
      pollfd p{fd_, POLLIN, 0};
      int rc = poll(&p, 1, forever ? -1 : static_cast<int>(std::min<int64_t>(left, INT_MAX)));
      if (rc < 0 && errno == EINTR) {
        *error = kErrorWaitTimeout;  // a signal ends the wait early
        return nullptr;
      }
      if (rc < 0) {
        *error = posix::WindowsError(errno);
        return nullptr;
      }
      if (rc == 0) {
        *error = kErrorWaitTimeout;
        return nullptr;
      }
      // accept4 is not given SOCK_NONBLOCK, so the accepted socket is blocking. EAGAIN, EINTR and
      // ECONNABORTED mean the connection was not there to take, and the loop polls again.
      int fd = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) return std::make_unique<SocketConnection>(fd);
      if (errno != EAGAIN && errno != EINTR && errno != ECONNABORTED) {
        *error = posix::WindowsError(errno);
        return nullptr;
      }
    }
  }

 private:
  int fd_ = -1;
  std::string socketPath_;
  ino_t ino_ = 0;
  dev_t dev_ = 0;
  std::vector<int> occupants_;
  bool busy_ = false;
};

}  // namespace

PipeTransport& SystemPipeTransport() {
  // One transport per process, built on first use.
  static SocketTransport transport;
  return transport;
}


std::string PipeSocketPath(const std::string& pipePath) {
  std::string name;
  // An unparseable pipe path gives an empty string.
  if (ParsePipePath(pipePath, &name) != 0) return {};
  return PipeFolder() + EncodeName(name);
}

std::unique_ptr<PipeServer> CreatePipeServer(const std::string& name, uint32_t* error, bool busy) {
  auto server = std::make_unique<SocketServer>();
  // On failure Start has set *error and the half-built server is destroyed, closing anything it
  // opened.
  if (!server->Start(name, busy, error)) return nullptr;
  return server;
}

}  // namespace platform
