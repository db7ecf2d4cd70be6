// The process's own arguments and environment, and spawning a helper program with its standard
// streams connected (tools and tests only).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/process.h"

extern char** environ;

namespace platform {

namespace {

struct Pipe {
  int fd[2] = {-1, -1};
  bool Open() { return ::pipe2(fd, O_CLOEXEC) == 0; }
  void Close(int end) {
    if (fd[end] >= 0) ::close(fd[end]);
    fd[end] = -1;
  }
  ~Pipe() {
    Close(0);
    Close(1);
  }
};

}  // namespace

// Returns a default ProcessResult, with nothing captured, if a pipe cannot be made or the spawn
// fails; otherwise it returns only after the child's stdout and stderr both reach end of file and
// the child has been reaped.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& input) {
  ProcessResult result;
  Pipe in, out, err;
  // Every end is opened close-on-exec. The dup2 actions give the child copies on 0, 1 and 2
  // without that flag, so these are the only pipe ends the child keeps.
  if (!in.Open() || !out.Open() || !err.Open()) return result;

  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_adddup2(&actions, in.fd[0], 0);
  ::posix_spawn_file_actions_adddup2(&actions, out.fd[1], 1);
  ::posix_spawn_file_actions_adddup2(&actions, err.fd[1], 2);

  // The strings live here so that the char pointers in argv stay valid through the spawn. argv[0]
  // is the program as given.
  std::vector<std::string> argv_storage;
  argv_storage.push_back(program);
  argv_storage.insert(argv_storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argv_storage) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  int rc = ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  // The parent drops its copies of the child's ends. Otherwise its own write ends would keep out
  // and err open, and reads would never see end of file.
  in.Close(0);
  out.Close(1);
  err.Close(1);
  if (rc != 0) return result;

  // Feed and drain at once, so a child that writes much before reading never blocks us.
  ::signal(SIGPIPE, SIG_IGN);
  size_t fed = 0;
  // Empty input closes stdin at once, so the child sees end of file on its first read.
  if (input.empty()) in.Close(1);
  char buffer[65536];
  // The loop runs while either output is open; stdin is polled only while it still has bytes to
  // send.
  while (out.fd[0] >= 0 || err.fd[0] >= 0) {
    pollfd fds[3];
    int n = 0;
    int outIndex = -1, errIndex = -1, inIndex = -1;
    if (out.fd[0] >= 0) fds[outIndex = n++] = {out.fd[0], POLLIN, 0};
    if (err.fd[0] >= 0) fds[errIndex = n++] = {err.fd[0], POLLIN, 0};
    if (in.fd[1] >= 0) fds[inIndex = n++] = {in.fd[1], POLLOUT, 0};
    if (::poll(fds, static_cast<nfds_t>(n), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    auto drain = [&](int index, Pipe& p, std::string& into) {
      // POLLHUP and POLLERR also lead to a read, because only a read returning 0 or an error
      // closes the end and lets the loop finish.
      if (index < 0 || !(fds[index].revents & (POLLIN | POLLHUP | POLLERR))) return;
      ssize_t got = ::read(p.fd[0], buffer, sizeof buffer);
      if (got > 0)
        into.append(buffer, static_cast<size_t>(got));
      else if (got == 0 || errno != EINTR)
        p.Close(0);
    };
    drain(outIndex, out, result.out);
    drain(errIndex, err, result.err);
    if (inIndex >= 0 && (fds[inIndex].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t wrote = ::write(in.fd[1], input.data() + fed, input.size() - fed);
      if (wrote > 0) fed += static_cast<size_t>(wrote);
      if (wrote < 0 && errno != EINTR) in.Close(1);
      if (fed == input.size()) in.Close(1);
    }
  }
  // Closes stdin if the outputs closed before all input was fed.
  in.Close(1);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child killed by a signal reports 128 plus the signal number, so SIGKILL (9) gives 137.
  if (WIFEXITED(status))
    result.exitCode = WEXITSTATUS(status);
  else if (WIFSIGNALED(status))
    result.exitCode = 128 + WTERMSIG(status);
  return result;
}

// /proc/self/cmdline ends each argument with a NUL, so "a\0bc\0" yields {"a", "bc"}; an empty
// argument between two NULs is kept. An unreadable file gives an empty list.
std::vector<std::string> ProcessArguments() {
  std::vector<std::string> args;
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    args.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return args;
}

// POSIX streams make no text/binary distinction, so there is nothing to switch.
void SetBinaryStdio() {}

namespace {
volatile std::sig_atomic_t* g_stopFlag = nullptr;
// Only stores to the sig_atomic_t flag, the one kind of write a handler may make.
extern "C" void OnStopSignal(int) {
  if (g_stopFlag) *g_stopFlag = 1;
}
}  // namespace

// The flag must outlive the process's signal handling. sa_flags is zero, so without SA_RESTART a
// blocking call interrupted by SIGINT, SIGTERM or SIGHUP fails with EINTR.
void CatchStopRequests(volatile std::sig_atomic_t* flag) {
  g_stopFlag = flag;
  struct sigaction action = {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

void StopRequestHandled() {}

// An unset variable and one set to the empty string both give "".
std::string GetEnv(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value ? value : "";
}

}  // namespace platform
