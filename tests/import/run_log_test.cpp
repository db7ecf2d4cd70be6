// The support log of the importer: one line per run in gaeb-importer.log beside the
// service-location file, whatever the run came to; a log that cannot be written changes nothing.
#include "launcher/run_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "document/json_import.h"
#include "exchange/exchange_calls.h"
#include "gaeb_version.h"
#include "launcher/main_form.h"
#include "testing/fake_clock.h"
#include "testing/fake_host.h"
#include "testing/host_settings.h"
#include "testing/import_run.h"
#include "testing/memory_files.h"
#include "testing/test_files.h"

namespace launcher {
namespace {

using testing_support::MemoryFileSystem;

const std::string kRefused = "Format nicht unterst\xFCtzt.";
const std::string kEol = platform::PathDelimiter() == '\\' ? "\r\n" : "\n";

// A host on the fake clock and in-memory files, the service's location file in place.
struct FakeSystem {
  FakeSystem() {
    host.settings = testing_support::HostSettings();
    files.Put(files.Path(std::string("ZVTempDir/") + exchange::kServiceLocationFile),
              "gaeb-log\r\n");
  }
  // The importer as the host starts it; what it showed on standard error.
  std::string Run(const std::string& state, const std::string& file) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunApplication({"gaeb-importer", state, "x", "x", file}), 0);
    return ::testing::internal::GetCapturedStderr();
  }
  std::string Log() { return files.Contents(LogPath()); }
  std::string LogPath() { return files.Path(std::string("ZVTempDir/") + kRunLogName); }

  testing_support::FakeClock clock;
  MemoryFileSystem files;
  testing_support::FakeHost host;
};

// The line's fields by name; the time as "time", the line end as "eol".
std::map<std::string, std::string> Fields(std::string line) {
  std::map<std::string, std::string> fields;
  if (line.size() >= kEol.size() && line.compare(line.size() - kEol.size(), kEol.size(), kEol) == 0) {
    fields["eol"] = kEol;
    line.resize(line.size() - kEol.size());
  }
  size_t start = 0;
  for (bool first = true;; first = false) {
    const size_t tab = line.find('\t', start);
    const std::string field = line.substr(start, tab - start);
    const size_t equals = field.find('=');
    if (first) {
      fields["time"] = field;
    } else if (equals != std::string::npos) {
      fields[field.substr(0, equals)] = field.substr(equals + 1);
    }
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return fields;
}

TEST(RunLog, OneLinePerRunSaysWhatBecameOfIt) {
  const std::string sample = testing_support::FixtureBytes("sample.d83");
  const std::string answered = "DEFAULTFONT answered, TAXH answered, OUTDATA answered";
  const struct Case {
    const char* what;
    std::string state;
    std::string file;  // put into the temp folder under this name; empty: none
    std::string bytes;
    void (*host)(testing_support::FakeHost&);
    std::map<std::string, std::string> expected;  // parts "*": those of sample.d83
  } cases[] = {
      {"success", "2", "sample.d83", sample, nullptr,
       {{"state", "2"}, {"form", "GAEB 90"}, {"parts", "*"}, {"pipe", "gaeb-log"},
        {"service", answered}, {"retries", "0"}, {"message", "-"}, {"duration", "0 ms"}}},
      {"refusal", "6", "brief.d83", "Sehr geehrte Damen und Herren,\r\n", nullptr,
       {{"state", "6"}, {"form", "not GAEB"}, {"parts", "0"}, {"service", answered},
        {"message", kRefused}}},
      {"missing file", "2", "", "", nullptr,
       {{"form", "missing"}, {"parts", "-"}, {"pipe", "-"}, {"service", "-"}, {"message", "-"}}},
      {"wrong state", "3", "sample.d83", sample, nullptr,
       {{"state", "3"}, {"form", "-"}, {"service", "-"},
        {"message", "Auftrag muss auf \"Bearbeiten\" stehen!"}}},
      {"service not reached", "2", "sample.d83", sample,
       [](testing_support::FakeHost& h) { h.openResults.assign(9, platform::kErrorFileNotFound); },
       {{"form", "GAEB 90"}, {"parts", "*"}, {"pipe", "gaeb-log"},
        {"service", "DEFAULTFONT not reached (error 2, 3 tries), TAXH not reached (error 2, 3 "
                    "tries), OUTDATA not reached (error 2, 3 tries)"},
        {"retries", "6"}, {"duration", "450 ms"}}},
      {"service busy", "2", "sample.d83", sample, [](testing_support::FakeHost& h) { h.busy = true; },
       {{"service", "DEFAULTFONT busy (error 121, 3 tries), TAXH busy (error 121, 3 tries), "
                    "OUTDATA busy (error 121, 3 tries)"},
        {"retries", "6"}, {"duration", "45450 ms"}}},
      {"answered on the second try", "2", "sample.d83", sample,
       [](testing_support::FakeHost& h) { h.openResults = {platform::kErrorPipeBusy, 0, 0, 0}; },
       {{"service", "DEFAULTFONT answered after 2 tries, TAXH answered, OUTDATA answered"},
        {"retries", "1"}}},
  };
  const std::string parts = std::to_string(testing_support::PartCount(
      testing_support::FixtureBytes("sample.d83.json")));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeSystem system;
    if (c.host) c.host(system.host);
    const std::string file =
        c.file.empty() ? system.files.Path("none.d83") : system.files.Put(system.files.Path(c.file), c.bytes);
    system.Run(c.state, file);
    const std::string log = system.Log();
    ASSERT_EQ(log.find('\n'), log.size() - 1) << log;  // one line
    auto fields = Fields(log);
    EXPECT_EQ(fields["time"], "2026-12-13 10:00:00");
    EXPECT_EQ(fields["version"], GAEB_VERSION);
    EXPECT_EQ(fields["eol"], kEol);
    if (c.state == "2" || c.state == "6") {
      EXPECT_EQ(fields["file"], file);
    }
    for (const auto& [key, value] : c.expected)
      EXPECT_EQ(fields[key], value == "*" ? parts : value) << key;
  }
}

// A log that cannot be written, or no temp folder for it: the import runs as it would with
// the log, shows the same and sends the same; nothing is said about the log.
TEST(RunLog, AnUnwritableLogChangesNothing) {
  const std::string sample = testing_support::FixtureBytes("sample.d83");
  std::string reference, shown;
  {
    FakeSystem system;
    const std::string file = system.files.Put(system.files.Path("brief.d83"), "Kein LV\r\n");
    shown = system.Run("2", file);
    ASSERT_FALSE(system.host.Outdata().empty());
    reference = system.host.Outdata().front();
    ASSERT_NE(system.Log(), "");
  }
  for (uint32_t error : {platform::kErrorAccessDenied, platform::kErrorDiskFull,
                         platform::kErrorSharingViolation}) {
    SCOPED_TRACE(error);
    FakeSystem system;
    const std::string file = system.files.Put(system.files.Path("brief.d83"), "Kein LV\r\n");
    system.files.Fail(MemoryFileSystem::Call::Append, error, system.LogPath());
    EXPECT_EQ(system.Run("2", file), shown);
    EXPECT_EQ(system.host.Outdata(), std::vector<std::string>{reference});
    EXPECT_FALSE(system.files.Has(system.LogPath()));
  }
}

// At its limit the log moves aside, replacing the one moved before, and the next run starts a
// new one.
TEST(RunLog, AtItsLimitTheLogStartsAnew) {
  FakeSystem system;
  const std::string old = system.LogPath() + ".1";
  system.files.Put(old, "oldest\n");
  system.files.Put(system.LogPath(), std::string(kRunLogLimit - 100, 'x') + "\n");
  const std::string file =
      system.files.Put(system.files.Path("a.d83"), testing_support::FixtureBytes("sample.d83"));
  system.Run("2", file);
  EXPECT_FALSE(system.files.Has(system.LogPath()));
  const std::string moved = system.files.Contents(old);
  const std::string full = std::string(kRunLogLimit - 100, 'x') + "\n";
  EXPECT_TRUE(moved.compare(0, full.size(), full) == 0) << moved.substr(0, 20);
  EXPECT_EQ(Fields(moved.substr(std::min(full.size(), moved.size())))["form"], "GAEB 90");
  system.Run("2", file);
  EXPECT_EQ(Fields(system.Log())["form"], "GAEB 90");
  EXPECT_TRUE(system.files.Contents(old) == moved);  // the old one stays as it was
}

// The line holds each value on one line and in its field, whatever the message or the name.
TEST(RunLog, ControlCharactersStayOutOfTheLine) {
  RunRecord record;
  record.state = "2";
  record.file = "a\tb\r\nc.d83";
  record.messages = {"Named Pipe Error\r\nErrorDesc: x", "zwei"};
  const auto fields = Fields(RunLogLine(record, 5));
  EXPECT_EQ(fields.at("file"), "a b  c.d83");
  EXPECT_EQ(fields.at("message"), "Named Pipe Error  ErrorDesc: x | zwei");
  EXPECT_EQ(fields.at("duration"), "5 ms");
}

}  // namespace
}  // namespace launcher
