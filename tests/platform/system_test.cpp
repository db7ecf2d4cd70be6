/*
 * Checks the platform layer's system-facing helpers against fixed expectations: the locale's
 * decimal separator and code pages, a message window that hands posted messages to a handler,
 * message boxes written to standard error, and child processes with their arguments, streams and
 * exit codes. The window tests post messages before Run starts and rely on Run returning once a
 * close message is handled.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/codepages.h"
#include "platform/locale.h"
#include "platform/process.h"
#include "platform/ui.h"
#include "testing/assertions.h"
#include "testing/stub_process.h"

namespace {

// Registered twice: under LC_ALL=de_DE.UTF-8 and, with GAEB_TEST_LOCALE=C, under LC_ALL=C.
TEST(Locale, DecimalSeparatorAndCodePagesFollowTheSystem) {
  bool cLocale = platform::GetEnv("GAEB_TEST_LOCALE") == "C";
  EXPECT_EQ(platform::DecimalSeparator(), cLocale ? '.' : ',');
  EXPECT_EQ(platform::AnsiCodePage(), 1252u);
#ifdef _WIN32
  // On Windows the OEM code page follows the locale, 437 under C and 850 under the German one.
  EXPECT_EQ(platform::OemCodePage(), cLocale ? 437u : 850u);
#else
  EXPECT_EQ(platform::OemCodePage(), 850u);  // a German system, whatever the locale
#endif
  EXPECT_EQ(platform::MacCodePage(), 10000u);
  // The override replaces the locale's separator and 0 clears it, so the locale's own value is
  // back for the last check.
  platform::OverrideDecimalSeparator('#');
  EXPECT_EQ(platform::DecimalSeparator(), '#');
  platform::OverrideDecimalSeparator(0);
  EXPECT_EQ(platform::DecimalSeparator(), cLocale ? '.' : ',');
}

TEST(MessageWindow, HandlesPostedMessagesInOrderUntilClose) {
  std::vector<uint32_t> seen;
  platform::MessageWindow* self = nullptr;
  platform::MessageWindow window([&](uint32_t message, uintptr_t wParam, intptr_t lParam) {
    seen.push_back(message);
    if (message == platform::kWmUser + 1) {
      EXPECT_EQ(wParam, 7u);
      EXPECT_EQ(lParam, -3);
      // Close is posted from inside the handler, so it queues behind kWmUser + 2, which was posted
      // before Run; self is only set after construction, since the handler exists before the
      // window does.
      self->Post(platform::kWmClose);
    }
  });
  self = &window;
  ASSERT_TRUE(window.Post(platform::kWmUser + 1, 7, -3));
  ASSERT_TRUE(window.Post(platform::kWmUser + 2));
  EXPECT_EQ(window.Run(), 0);
  EXPECT_EQ(seen, (std::vector<uint32_t>{platform::kWmUser + 1, platform::kWmUser + 2,
                                         platform::kWmClose}));
  // Once Run has returned the window takes no more messages and Post reports false.
  EXPECT_FALSE(window.Post(platform::kWmUser + 1));
}

TEST(MessageWindow, AnExceptionInTheHandlerLeavesRun) {
  platform::MessageWindow window([](uint32_t message, uintptr_t, intptr_t) {
    if (message == platform::kWmUser + 1) throw std::runtime_error("Fehler im Handler");
  });
  window.Post(platform::kWmUser + 1);
  EXPECT_THROW_MSG(window.Run(), std::runtime_error, "Fehler im Handler");
}

TEST(MessageBox, GoesToStandardErrorAsCaptionAndText) {
  testing::internal::CaptureStderr();
  platform::ShowMessageBox("Auftrag muss auf \"Bearbeiten\" stehen!", "GAEB Importer");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "GAEB Importer: Auftrag muss auf \"Bearbeiten\" stehen!\n");
}

std::string ChildPath() { return testing_support::ProgramPath(GAEB_ECHO_CHILD); }

TEST(Processes, ArgumentsAndStreamsArriveUnchanged) {
  std::vector<std::string> args = {"2", "a b", "", "quote\"inside", "back\\slash\\",
                                   "C:\\x y\\<br>D:\\z", "tail\\\\\"q"};
  std::string input;
  // Since 7 is odd, i * 7 taken as a byte runs through all 256 values in every 256 steps, and
  // 70,000 bytes exceed a 64 KiB pipe buffer.
  for (int i = 0; i < 70000; ++i) input.push_back(static_cast<char>(i * 7));
  platform::ProcessResult r = platform::RunProcess(ChildPath(), args, input);
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_EQ(r.out, input);
  std::string expected;
  for (const auto& a : args) expected += "[" + a + "]\n";
#ifdef _WIN32
  std::string err;  // the child's stderr is in text mode on Windows
  for (size_t i = 0; i < r.err.size(); ++i)
    if (!(r.err[i] == '\r' && i + 1 < r.err.size() && r.err[i + 1] == '\n')) err += r.err[i];
  r.err = err;
#endif
  EXPECT_EQ(r.err, expected);
}

TEST(Processes, OwnArgumentsStartWithTheProgram) {
  std::vector<std::string> args = platform::ProcessArguments();
  ASSERT_FALSE(args.empty());
  EXPECT_NE(args[0].find("platform_tests"), std::string::npos);
  // A program that cannot be started gives exit code -1.
  EXPECT_EQ(platform::RunProcess("no-such-program-zz9", {}).exitCode, -1);
}

}  // namespace
