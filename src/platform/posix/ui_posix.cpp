// Message boxes go to standard error; the hidden window is a queue served by Run.
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>

#include "platform/ui.h"

namespace platform {

// There is no dialog: the caption and text go to standard error as one flushed line.
void ShowMessageBox(const std::string& text, const std::string& caption) {
  std::string line = caption + ": " + text + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

// closed turns true only after a kWmClose message has been handled; mutex guards it and queue.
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

// Fails once closed, so messages sent after kWmClose are never queued.
bool MessageWindow::Post(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (impl_->closed) return false;
    impl_->queue.push_back({message, wParam, lParam});
  }
  impl_->posted.notify_one();
  return true;
}

// The handler runs unlocked and may Post. After kWmClose the remaining messages are discarded, and
// a later Run returns 0 at once.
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

}  // namespace platform
