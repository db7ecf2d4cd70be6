// Regional settings, message boxes, the message-only main window and the process arguments.
#include "platform/win32/windows_api.h"
// (windows_api.h first: it removes the A/W macros that would rename the functions below.)
#include <fcntl.h>
#include <io.h>

#include <atomic>
#include <cstdio>
#include <exception>

#include "platform/platform.h"
#include "platform/system_separator.h"

namespace platform {

// Computed once per process in a static initializer. GetLocaleInfoA counts the terminating null,
// so a result of 2 means exactly one character. A failed call or a longer separator falls back to
// '.'.
char SystemDecimalSeparator() {
  static const char separator = [] {
    char buffer[8] = {};
    int got = ::GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buffer, sizeof buffer);
    return (got == 2 && buffer[0]) ? buffer[0] : '.';
  }();
  return separator;
}

namespace {

// The whole value must match exactly, and it is read again on each MessageBox call. An unset
// variable reads as empty through GetEnv, so message boxes stay on.
bool MessagesToStderr() { return GetEnv("GAEB_IMPORTER_MESSAGES") == "stderr"; }

// Splits a command line by the rules of the C runtime: the program name ends at the first
// blank outside quotes; later arguments honour quotes and backslashes before quotes.
std::vector<std::string> SplitCommandLine(const char* line) {
  std::vector<std::string> args;
  const char* p = line;
  std::string program;
  bool quoted = false;
  // In the program name, quotes only toggle and are dropped, while backslashes are copied as they
  // are. For example, "C:\a b\x.exe" -f gives C:\a b\x.exe as the program name.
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
      // Backslashes count only in front of a quote. For a\\\"b, the three backslashes give one
      // literal backslash plus a literal quote, so the argument is a\"b. For \\"x y", the two
      // backslashes give one backslash, and the quote opens a quoted part.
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
        // This check runs again because the backslashes may have run up to a blank or the end of
        // the text. That character must end the argument, not be copied into it.
        if (*p && (quoted || (*p != ' ' && *p != '\t'))) arg.push_back(*p++);
      }
    }
    args.push_back(arg);
  }
  return args;
}

}  // namespace

void MessageBox(const std::string& text, const std::string& caption) {
  if (MessagesToStderr()) {
    // Straight to the handle: the C runtime's text mode would turn the newline into CR LF.
    std::string line = caption + ": " + text + "\n";
    // Output still buffered by the C runtime goes out first, so lines stay in order with earlier
    // stderr writes.
    std::fflush(stderr);
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), line.data(), static_cast<DWORD>(line.size()),
                &written, nullptr);
    return;
  }
  ::MessageBoxA(nullptr, text.c_str(), caption.c_str(), MB_OK | MB_TASKMODAL);
}

// Procedure finds this object through the window's user data. The pointer comes from
// lpCreateParams at WM_NCCREATE.
struct MessageWindow::Impl {
  Handler handler;
  HWND hwnd = nullptr;
  // An exception must not cross the system's frames: it waits here and leaves Run instead.
  std::exception_ptr pending;

  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
      ::SetWindowLongPtrA(hwnd, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    // Messages that come before WM_NCCREATE, or after the destructor cleared the user data, find
    // null here and go to DefWindowProcA.
    auto* self = reinterpret_cast<Impl*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (self && (message == WM_CLOSE || message >= WM_USER)) {
      try {
        if (self->handler) self->handler(message, wParam, static_cast<intptr_t>(lParam));
      } catch (...) {
        // Only the first exception is kept; any later ones are dropped until Run rethrows it.
        if (!self->pending) self->pending = std::current_exception();
      }
      // The window is destroyed after the handler has seen WM_CLOSE. That sends WM_DESTROY, which
      // ends Run.
      if (message == WM_CLOSE) ::DestroyWindow(hwnd);
      return 0;
    }
    if (message == WM_DESTROY && self) {
      // With hwnd cleared, Post returns false and the destructor does not destroy the window a
      // second time. PostQuitMessage makes GetMessageA return 0.
      self->hwnd = nullptr;
      ::PostQuitMessage(0);
      return 0;
    }
    return ::DefWindowProcA(hwnd, message, wParam, lParam);
  }
};

MessageWindow::MessageWindow(Handler handler) : impl_(std::make_unique<Impl>()) {
  impl_->handler = std::move(handler);
  static const char* kClass = "GaebImporterMainWindow";
  HINSTANCE instance = ::GetModuleHandleA(nullptr);
  WNDCLASSA wc = {};
  // The class is registered once per process; later windows find it here. If creation fails, hwnd
  // stays null, and Post and Run return at once.
  if (!::GetClassInfoA(instance, kClass, &wc)) {
    wc.lpfnWndProc = &Impl::Procedure;
    wc.hInstance = instance;
    wc.lpszClassName = kClass;
    ::RegisterClassA(&wc);
  }
  impl_->hwnd = ::CreateWindowExA(0, kClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance,
                                  impl_.get());
}

MessageWindow::~MessageWindow() {
  if (impl_->hwnd) {
    ::SetWindowLongPtrA(impl_->hwnd, GWLP_USERDATA, 0);
    ::DestroyWindow(impl_->hwnd);
  }
}

bool MessageWindow::Post(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (!impl_->hwnd) return false;
  return ::PostMessageA(impl_->hwnd, message, wParam, lParam) != 0;
}

int MessageWindow::Run() {
  if (!impl_->hwnd) return 0;
  MSG msg;
  // GetMessageA returns -1 on failure, so the > 0 test ends the loop on errors as well as on
  // WM_QUIT.
  while (::GetMessageA(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
    if (impl_->pending) {
      std::exception_ptr e = impl_->pending;
      impl_->pending = nullptr;
      // The pending exception is cleared before the rethrow, so Run can be entered again
      // afterwards.
      std::rethrow_exception(e);
    }
  }
  return 0;
}

std::vector<std::string> ProcessArguments() { return SplitCommandLine(::GetCommandLineA()); }

void SetBinaryStdio() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

std::string GetEnv(const std::string& name) {
  // The first call returns the size including the null. The second returns the length without it.
  // For "abc", needed is 4 and got is 3. An empty variable and an unset one both give an empty
  // string. If got is at least needed, the value changed between the two calls.
  DWORD needed = ::GetEnvironmentVariableA(name.c_str(), nullptr, 0);
  if (needed == 0) return {};
  std::string value(needed, '\0');
  DWORD got = ::GetEnvironmentVariableA(name.c_str(), value.data(), needed);
  if (got == 0 || got >= needed) return {};
  value.resize(got);
  return value;
}

}  // namespace platform
