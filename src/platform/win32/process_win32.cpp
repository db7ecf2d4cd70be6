// The process's own arguments and environment, and spawning a helper program with its standard
// streams connected (tools and tests only).
#include "platform/win32/windows_api.h"
#include <fcntl.h>
#include <io.h>
#include <algorithm>
#include <thread>

#include "platform/process.h"

namespace platform {

namespace {

// Splits a command line by the rules of the C runtime: the program name ends at the first
// blank outside quotes; later arguments honour quotes and backslashes before quotes.
std::vector<std::string> SplitCommandLine(const char* line) {
  std::vector<std::string> args;
  const char* p = line;
  std::string program;
  bool quoted = false;
  // In the program name, quotes toggle and are dropped and backslashes stay literal: "C:\My
  // Tools\a.exe" -v gives C:\My Tools\a.exe.
  for (; *p && (quoted || (*p != ' ' && *p != '\t')); ++p) {
    if (*p == '"')
      quoted = !quoted;
    else
      program.push_back(*p);
  }
  args.push_back(program);
  for (;;) {
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) break;
    std::string arg;
    quoted = false;
    while (*p && (quoted || (*p != ' ' && *p != '\t'))) {
      // Backslashes matter only before a quote. 2n of them give n backslashes and toggle quoting,
      // and 2n+1 give n backslashes and a literal quote. For example, a\\"b c" gives a\b c.
      size_t backslashes = 0;
      while (*p == '\\') {
        ++backslashes;
        ++p;
      }
      if (*p == '"') {
        arg.append(backslashes / 2, '\\');
        if (backslashes % 2) {
          arg.push_back('"');
          ++p;
        } else if (quoted && p[1] == '"') {
          arg.push_back('"');  // "" inside quotes stands for one quote
          p += 2;
        } else {
          quoted = !quoted;
          ++p;
        }
      } else {
        arg.append(backslashes, '\\');
        // After a run of backslashes the next character may be a blank or the end of the line, and
        // the outer loop deals with it.
        if (*p && (quoted || (*p != ' ' && *p != '\t'))) arg.push_back(*p++);
      }
    }
    args.push_back(arg);
  }
  return args;
}


// Quotes one argument so that the C runtime's splitting gives it back unchanged.
std::string QuoteArgument(const std::string& arg) {
  // An argument without blanks, newlines, vertical tabs or quotes goes as it is. An empty one
  // becomes "" so it is not lost.
  if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) return arg;
  std::string quoted(1, '"');
  size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // n backslashes before a quote become 2n+1 and then the quote. Backslashes at the end are
    // doubled below so that the closing quote stays a quote.
    if (c == '"') quoted.append(backslashes * 2 + 1, '\\');
    else quoted.append(backslashes, '\\');
    backslashes = 0;
    quoted.push_back(c);
  }
  quoted.append(backslashes * 2, '\\');
  quoted.push_back('"');
  return quoted;
}

// An anonymous pipe whose ends are both inheritable at first. Open takes inheritance away from the
// parent's end, chosen by which side the child uses. The destructor closes whatever is still open.
struct PipePair {
  HANDLE read = nullptr, write = nullptr;
  bool Open(bool childReads) {
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    if (!::CreatePipe(&read, &write, &sa, 0)) return false;
    // Only the child's end is inherited.
    return ::SetHandleInformation(childReads ? write : read, HANDLE_FLAG_INHERIT, 0) != 0;
  }
  static void Close(HANDLE& h) {
    if (h) ::CloseHandle(h);
    h = nullptr;
  }
  ~PipePair() {
    Close(read);
    Close(write);
  }
};

// Reads until ReadFile fails or returns 0 bytes, which happens once every write end is closed.
void Drain(HANDLE h, std::string* into) {
  char buffer[65536];
  DWORD got = 0;
  while (::ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got > 0) into->append(buffer, got);
}

}  // namespace

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& input) {
  ProcessResult result;
  PipePair in, out, err;
  // Any pipe failure returns exitCode -1 with empty outputs.
  if (!in.Open(true) || !out.Open(false) || !err.Open(false)) return result;

  std::string commandLine = QuoteArgument(program);
  for (const auto& a : args) {
    commandLine.push_back(' ');
    commandLine.append(QuoteArgument(a));
  }

  STARTUPINFOA si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = in.read;
  si.hStdOutput = out.write;
  si.hStdError = err.write;
  PROCESS_INFORMATION pi = {};
  BOOL started = ::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                                  CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi);
  // The parent closes the child's ends at once. Otherwise the parent would still hold write ends
  // of the output pipes, and the readers would never see the end.
  PipePair::Close(in.read);
  PipePair::Close(out.write);
  PipePair::Close(err.write);
  if (!started) return result;

  // Both outputs are read on their own threads while input is fed. A child blocked on a full
  // output pipe would otherwise stop reading stdin and stall the feeding loop.
  std::thread outReader(Drain, out.read, &result.out);
  std::thread errReader(Drain, err.read, &result.err);
  size_t fed = 0;
  while (fed < input.size()) {
    DWORD piece = static_cast<DWORD>(std::min<size_t>(input.size() - fed, 1u << 20));
    DWORD wrote = 0;
    // If the child stops reading, the rest of the input is dropped.
    if (!::WriteFile(in.write, input.data() + fed, piece, &wrote, nullptr)) break;
    fed += wrote;
  }
  // Closing stdin tells the child that input has ended. The readers are joined before the wait,
  // since they end only when the child closes its outputs.
  PipePair::Close(in.write);
  outReader.join();
  errReader.join();
  ::WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 0;
  // exitCode stays -1 if the code cannot be read.
  if (::GetExitCodeProcess(pi.hProcess, &code)) result.exitCode = static_cast<int>(code);
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  return result;
}

std::vector<std::string> ProcessArguments() { return SplitCommandLine(::GetCommandLineA()); }

namespace {
// Shared with the console handler, which the system runs on a thread of its own.
volatile std::sig_atomic_t* g_stopFlag = nullptr;
HANDLE g_stopHandled = nullptr;

// Returns TRUE for every event, so the default action of ending the process does not run. Ctrl+C
// and Ctrl+Break return at once.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  if (g_stopFlag) *g_stopFlag = 1;
  // Returning from these ends the process: wait for the program's clean-up first.
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
    ::WaitForSingleObject(g_stopHandled, 4000);
  return TRUE;
}
}  // namespace

// The manual-reset event is created once, and repeated calls keep it. A StopRequestHandled before
// any CatchStopRequests does nothing.
void CatchStopRequests(volatile std::sig_atomic_t* flag) {
  g_stopFlag = flag;
  if (!g_stopHandled) g_stopHandled = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

void StopRequestHandled() {
  if (g_stopHandled) ::SetEvent(g_stopHandled);
}

void SetBinaryStdio() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

// The first call gives the size including the NUL, and 0 means the variable is not set. The second
// call returns the length without the NUL. A value that grew between the two calls gives got >=
// needed and an empty result.
std::string GetEnv(const std::string& name) {
  DWORD needed = ::GetEnvironmentVariableA(name.c_str(), nullptr, 0);
  if (needed == 0) return {};
  std::string value(needed, '\0');
  DWORD got = ::GetEnvironmentVariableA(name.c_str(), value.data(), needed);
  if (got == 0 || got >= needed) return {};
  value.resize(got);
  return value;
}

}  // namespace platform
