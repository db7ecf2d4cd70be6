// Regional settings, message boxes, the hidden window's queue and the process arguments.
#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/system_separator.h"

namespace platform {

// The environment's LC_NUMERIC, read without setlocale so no program has to call it.
char SystemDecimalSeparator() {
  // Computed on the first call only; a function-local static is initialized once, even with
  // concurrent callers.
  static const char separator = [] {
    char result = '.';
    // The empty locale name takes LC_ALL, LC_NUMERIC or LANG from the environment.
    locale_t loc = ::newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (loc != static_cast<locale_t>(0)) {
      // Through this thread's locale: a statically linked C library answers nl_langinfo_l from
      // the global locale whatever it is given.
      const locale_t previous = ::uselocale(loc);
      const char* radix = ::nl_langinfo(RADIXCHAR);
      // Only a one-byte radix is used. A missing, empty or multi-byte one leaves '.', so for
      // example a French locale gives ','.
      if (radix && radix[0] && !radix[1]) result = radix[0];
      ::uselocale(previous);
      ::freelocale(loc);
    }
    return result;
  }();
  return separator;
}

// Writes one line, "caption: text", so caption "Error" and text "disk full" give "Error: disk
// full".
void MessageBox(const std::string& text, const std::string& caption) {
  std::string line = caption + ": " + text + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

// The queue and closed are guarded by mutex. closed is set once a kWmClose message has been
// handled, and stays set.
struct MessageWindow::Impl {
  struct Message {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
  };
  Handler handler;
  std::mutex mutex;
  std::condition_variable posted;
  std::deque<Message> queue;
  bool closed = false;
};

MessageWindow::MessageWindow(Handler handler) : impl_(std::make_unique<Impl>()) {
  impl_->handler = std::move(handler);
}

MessageWindow::~MessageWindow() = default;

// Returns false once the window is closed. The notify comes after the lock is released, so the
// woken Run does not block on it at once.
bool MessageWindow::Post(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (impl_->closed) return false;
    impl_->queue.push_back({message, wParam, lParam});
  }
  impl_->posted.notify_one();
  return true;
}

// Blocks until a message arrives and calls the handler without the lock, so the handler may Post.
// kWmClose still reaches the handler first; then anything queued is dropped and Run returns 0.
int MessageWindow::Run() {
  for (;;) {
    Impl::Message m;
    {
      std::unique_lock<std::mutex> lock(impl_->mutex);
      if (impl_->closed) return 0;
      impl_->posted.wait(lock, [&] { return !impl_->queue.empty(); });
      m = impl_->queue.front();
      impl_->queue.pop_front();
    }
    if (impl_->handler) impl_->handler(m.message, m.wParam, m.lParam);
    if (m.message == kWmClose) {
      std::lock_guard<std::mutex> lock(impl_->mutex);
      impl_->closed = true;
      impl_->queue.clear();
      return 0;
    }
  }
}

// Splits the NUL-separated /proc/self/cmdline into arguments, keeping empty ones; an unreadable
// file gives an empty list.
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

void SetBinaryStdio() {}

// Unset and empty variables are both returned as "".
std::string GetEnv(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value ? value : "";
}

}  // namespace platform
