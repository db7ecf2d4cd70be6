// The importer in-process against a service that is busy, slow, or whose location file another
// process holds, on a clock that moves only when the importer waits: the retry and time-out
// rules are counted exactly and nothing really waits. The real processes against the real stub
// keep the faults that need no waiting (tests/e2e).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/exchange_calls.h"
#include "launcher/main_form.h"
#include "support/support.h"
#include "testing/assertions.h"
#include "testing/fake_clock.h"
#include "testing/fake_host.h"
#include "testing/host_settings.h"
#include "testing/import_run.h"
#include "testing/memory_files.h"
#include "testing/test_files.h"

namespace robust {
namespace {

using testing_support::FakeHost;
using testing_support::ImportOutcome;
using testing_support::Request;
using testing_support::RunImport;
using testing_support::Script;

const std::vector<std::string> kFullRun = testing_support::ImportCommands();

// One host on the fake clock and in-memory files, with the service's location file and the
// sample bill in place. One at a time: each installs its clock and files for the whole process.
struct FakeSystem {
  FakeSystem() {
    host.settings = testing_support::HostSettings();
    location = files.Put(files.Path(std::string("ZVTempDir/") + exchange::kServiceLocationFile),
                         "gaeb-faults\r\n");
    input = files.Put(files.Path("sample.d83"), testing_support::FixtureBytes("sample.d83"));
  }
  ImportOutcome Run() { return RunImport(input, host); }

  testing_support::FakeClock clock;
  testing_support::MemoryFileSystem files;
  FakeHost host;
  std::string location, input;
};

std::vector<std::string> Commands(const ImportOutcome& r) {
  std::vector<std::string> out;
  for (const Request& request : r.requests) out.push_back(request.command());
  return out;
}

// The document of an import that got every answer at once.
std::string Reference() { return FakeSystem().Run().document; }

// Every instance stays taken: each of the nine attempts (three calls, three each) waits out the
// pipe's five seconds, then pauses 50 ms; the import ends on its own, with nothing sent.
TEST(ServiceFaults, BusyServiceIsGivenUpAfterNineWaits) {
  FakeSystem system;
  system.host.busy = true;
  const ImportOutcome r = system.Run();
  EXPECT_TRUE(r.messages.empty());
  EXPECT_FALSE(r.sent);
  EXPECT_EQ(system.host.opens, 9);
  EXPECT_EQ(system.host.waits, 9);
  std::vector<uint32_t> pauses;
  for (int attempt = 0; attempt < 9; ++attempt) pauses.insert(pauses.end(), {5000, 50});
  EXPECT_EQ(system.clock.Pauses(), pauses);
}

// Once the pipe is open the answer is awaited however long it takes, well past the five
// seconds allowed for opening.
TEST(ServiceFaults, SlowAnswerIsAwaited) {
  const std::string reference = Reference();
  FakeSystem system;
  Script slow;
  slow.answerAfterMs = 60000;
  system.host.scripts.assign(3, slow);
  const ImportOutcome r = system.Run();
  EXPECT_TRUE(r.messages.empty());
  EXPECT_EQ(Commands(r), kFullRun);
  EXPECT_EQ(r.document, reference);
  EXPECT_EQ(system.clock.Milliseconds(), 3 * 60000);
}

// The location file held for good: the first settings call gives up after a hundred tries,
// 100 ms apart, and the failure ends the import (the program shows it). Held for a while, the tries
// wait it out and the import runs as usual.
TEST(ServiceFaults, LocationFileHeldByAnotherProcess) {
  struct Case {
    int heldOpens;  // negative: for good
    bool runs;
  } cases[] = {{15, true}, {99, true}, {-1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("held for " + std::to_string(c.heldOpens) + " opens");
    FakeSystem system;
    system.files.Hold(system.location, c.heldOpens);
    if (c.runs) {
      const ImportOutcome r = system.Run();
      EXPECT_TRUE(r.messages.empty());
      EXPECT_EQ(Commands(r), kFullRun);
      EXPECT_EQ(system.clock.Pauses(), std::vector<uint32_t>(c.heldOpens, 100));
    } else {
      // The failure leaves the import for the program's own message box.
      auto e = testing_support::Thrown<support::EInOutError>([&] { system.Run(); });
      ASSERT_TRUE(e);
      EXPECT_EQ(e->ErrorCode, 32);
      EXPECT_NE(std::string(e->what()).find(exchange::kServiceLocationFile), std::string::npos);
      EXPECT_TRUE(system.host.requests.empty());
      EXPECT_EQ(system.files.Opens(system.location), 100);
      EXPECT_EQ(system.clock.Pauses(), std::vector<uint32_t>(99, 100));
    }
  }
}

// The same through the program's own start: the failure reaches the user as the program's
// message box, and the program still ends with 0.
TEST(ServiceFaults, HeldLocationFileEndsInTheProgramsMessageBox) {
  FakeSystem system;
  system.files.Hold(system.location);
  ::testing::internal::CaptureStderr();
  const int code = launcher::RunApplication({"gaeb-importer", "2", "x", "x", system.input});
  const std::string shown = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 0);
  EXPECT_EQ(shown, "GAEB Importer: Datei \"" + system.location +
                       "\" kann nicht ge\xF6" "ffnet werden. Die Datei wird von einem anderen "
                       "Prozess verwendet.\n");
  EXPECT_TRUE(system.host.requests.empty());
  EXPECT_EQ(system.clock.Pauses(), std::vector<uint32_t>(99, 100));
}

}  // namespace
}  // namespace robust
