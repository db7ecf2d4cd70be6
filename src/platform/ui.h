// What a user sees of the tool: message boxes and the hidden main window's message loop.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

// Modal message box with one OK button (caption and text in ANSI). Routed to standard error as
// "<caption>: <text>\n" on POSIX, and on Windows when GAEB_IMPORTER_MESSAGES=stderr.
void ShowMessageBox(const std::string& text, const std::string& caption);

// Hidden main window with its message queue. Messages posted before Run are handled inside it;
// the loop ends once WM_CLOSE (16) has been handled.
inline constexpr uint32_t kWmClose = 0x0010;
inline constexpr uint32_t kWmUser = 0x0400;
class MessageWindow {
 public:
  using Handler = std::function<void(uint32_t message, uintptr_t wParam, intptr_t lParam)>;
  explicit MessageWindow(Handler handler);
  ~MessageWindow();
  MessageWindow(const MessageWindow&) = delete;
  MessageWindow& operator=(const MessageWindow&) = delete;
  bool Post(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);
  // Runs the loop until the window closes; returns the exit code (0).
  int Run();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
