// The client against the real stub process over the real pipes of this platform.
#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <thread>

#include "exchange/exchange_calls.h"
#include "exchange/ipc_client.h"
#include "platform/clock.h"
#include "platform/codepages.h"
#include "platform/files.h"
#include "platform/pipes.h"
#include "platform/process.h"
#include "support/support.h"
#include "testing/fake_host.h"
#include "testing/requests.h"
#include "testing/scratch_folder.h"
#include "testing/stub_process.h"

namespace exchange {
namespace {

using testing_support::Frame;
using testing_support::LE;
using testing_support::StringEntry;

// Used where a test starts the stub itself with RunProcess rather than through Stub.
std::string StubPath() { return testing_support::ProgramPath(GAEB_STUB); }

// The stub writes the pipe it serves into this file, and the tests read its first line to find the
// server.
std::string LocationPath() { return testing_support::ServiceLocationFile(); }

// A shared counter is added to the last eight digits of the wall clock, so names differ within one
// run and across runs; at 1234567890123 ms, the third call with "gaeb-e2e" gives
// "gaeb-e2e-67890123-3".
std::string UniqueName(const std::string& stem) {
  static int counter = 0;
  return stem + "-" + std::to_string(platform::WallClockMilliseconds() % 100000000) + "-" +
         std::to_string(++counter);
}

// Gives an empty string when no line was loaded, so callers can compare without checking first.
std::string FirstLine(const std::string& path) {
  std::vector<std::string> lines;
  support::LoadLinesWithRetry(lines, path);
  return lines.empty() ? "" : lines[0];
}

// Runs the stub in the background on `pipe` and waits until it listens.
class Stub : public testing_support::StubProcess {
 public:
  Stub(const std::string& pipe, std::vector<std::string> args)
      : StubProcess(GAEB_STUB, WithPipe(pipe, std::move(args)), pipe) {}

 private:
  static std::vector<std::string> WithPipe(const std::string& pipe, std::vector<std::string> args) {
    // The pipe option goes first and the caller's own options follow unchanged.
    args.insert(args.begin(), {"--pipe", pipe});
    return args;
  }
};

std::vector<std::string> Lines(const std::string& text) { return support::SplitLines(text); }

// A plain setting request for raw TIPCClient tests; the stub's answer to it is the value of its
// TAXH setting.
MessageRef Request95() { return testing_support::SettingRequest(u"TAXH"); }

TEST(StubProcess, SettingsAndDocumentByteForByte) {
  testing_support::ScratchFolder scratch("stub-save");
  const std::string save = scratch.path();
  std::string pipe = UniqueName("gaeb-e2e");
  Stub stub(pipe, {"--setting", "DEFAULTFONT=Arial", "--setting", "TAXH=19", "--save-dir", save,
                   "--requests", "3", "--max-seconds", "30", "--table"});
  ASSERT_TRUE(stub.listening());

  std::string font, tax;
  ReadIPCValueSync("DEFAULTFONT", false, "", font);
  ReadIPCValueSync("TAXH", false, "", tax);
  const std::string json =
      "{\"Order\":[{\"Parts\":[{\"TypLine\":\"1\",\"Description1\":\"Stra\xDF" "e \\u20ac\"},"
      "{\"TypLine\":\"2\",\"Price\":\"12,50\"}],\"AppendMode\":true}],\"Description\":\"GAEB\"}";
  EXPECT_TRUE(WriteIPCValueASync(json, 11, false, "OUTDATA"));
  platform::ProcessResult result = stub.Finish();

  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(font, "Arial");
  EXPECT_EQ(tax, "19");
  std::vector<std::string> lines = Lines(result.out);
  ASSERT_GE(lines.size(), 3u) << result.out;
  // A run of 95 is 48 for COMMAND (4-byte name length, 14-byte UTF-16 name, 8-byte value length,
  // 22-byte "DEFAULTFONT"), 26 for INDEX and 21 for SYNC; TAXH makes the first entry 34, which
  // gives 81.
  EXPECT_EQ(lines[0], "request 1: command=DEFAULTFONT index=-1 sync=true data=0 run=95 end=ok");
  EXPECT_EQ(lines[1], "request 2: command=TAXH index=-1 sync=true data=0 run=81 end=ok");
  // The asynchronous write has no SYNC entry; its run is the 40-byte COMMAND entry for "OUTDATA",
  // the 26-byte INDEX entry, and a DATA entry of 20 bytes plus two bytes for each character.
  EXPECT_EQ(lines[2], "request 3: command=OUTDATA index=11 sync=none data=" +
                          std::to_string(json.size()) + " run=" +
                          std::to_string(40 + 26 + 20 + 2 * json.size()) + " end=ok");
  EXPECT_NE(result.out.find("Parts: 2"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("Description1"), std::string::npos) << result.out;
#ifdef _WIN32
  const std::string shown = "Stra\xDF" "e \x80";  // the ANSI bytes
#else
  const std::string shown = "Stra\xC3\x9F" "e \xE2\x82\xAC";  // UTF-8 for the terminal
#endif
  EXPECT_NE(result.out.find(shown), std::string::npos) << result.out;

  // Each entry is a 4-byte name length, the UTF-16 name, an 8-byte value length and the value; an
  // INDEX of 0xFFFFFFFF is the index=-1 that the reads log.
  const std::string index = LE(10, 4) + testing_support::Utf16(u"INDEX") + LE(4, 8);
  const std::string sync = LE(8, 4) + testing_support::Utf16(u"SYNC") + LE(1, 8) + "\x01";
  EXPECT_EQ(support::LoadFileBytes(save + "001.bin"),
            Frame("", StringEntry(u"COMMAND", u"DEFAULTFONT") + index + LE(0xFFFFFFFF, 4) + sync));
  EXPECT_EQ(support::LoadFileBytes(save + "002.bin"),
            Frame("", StringEntry(u"COMMAND", u"TAXH") + index + LE(0xFFFFFFFF, 4) + sync));
  // Only a request that carries data leaves a text file of it, and the text is byte for byte the
  // ANSI string that was sent.
  EXPECT_EQ(support::LoadFileBytes(save + "003-OUTDATA.txt"), json);
  EXPECT_EQ(support::LoadFileBytes(save + "003.bin"),
            Frame("", StringEntry(u"COMMAND", u"OUTDATA") + index + LE(11, 4) +
                          StringEntry(u"DATA", platform::AnsiToWide(json))));
  EXPECT_FALSE(support::FileIsPresent(save + "001-DEFAULTFONT.txt"));
}

// The stub refuses one connection; the read still gets the value, so the client must try again.
TEST(StubProcess, RefusedFirstConnectionIsAnsweredOnTheSecondAttempt) {
  Stub stub(UniqueName("gaeb-refuse"), {"--setting", "TAXH=19", "--refuse-first", "1",
                                        "--requests", "1", "--max-seconds", "30"});
  ASSERT_TRUE(stub.listening());
  std::string tax;
  ReadIPCValueSync("TAXH", false, "", tax);
  platform::ProcessResult result = stub.Finish();
  EXPECT_EQ(tax, "19");
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.err.find("refused connection 1"), std::string::npos) << result.err;
}

TEST(StubProcess, DroppedRequestsGiveNothing) {
  Stub stub(UniqueName("gaeb-drop"), {"--setting", "TAXH=19", "--drop-after-request",
                                      "--requests", "3", "--max-seconds", "30"});
  ASSERT_TRUE(stub.listening());
  // Starts as "stale" so the check shows that a failed read clears the value.
  std::string tax = "stale";
  ReadIPCValueSync("TAXH", false, "", tax);
  platform::ProcessResult result = stub.Finish();
  EXPECT_EQ(tax, "");
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // A single read gives three logged requests, so the client sends again after each dropped
  // connection.
  EXPECT_EQ(Lines(result.out).size(), 3u) << result.out;
}

TEST(StubProcess, AnswerInSmallPiecesAfterADelay) {
  // The answer arrives three bytes at a time after a pause, so the client must read until the
  // whole message is in; the comma in "19,5" passes through.
  Stub stub(UniqueName("gaeb-chunks"), {"--setting", "TAXH=19,5", "--chunk-bytes", "3",
                                        "--delay-ms", "100", "--requests", "1", "--max-seconds", "30"});
  ASSERT_TRUE(stub.listening());
  std::string tax;
  ReadIPCValueSync("TAXH", false, "", tax);
  EXPECT_EQ(tax, "19,5");
  EXPECT_EQ(stub.Finish().exitCode, 0);
}

// Answers no service should give: the client must neither crash nor trust their lengths.
TEST(StubProcess, HostileAnswers) {
  const std::string run = StringEntry(u"DATA", u"19");
  struct Case {
    const char* what;
    std::string answer;
    const char* desc;
  } cases[] = {
      {"data length of 1 TiB", LE(0, 8) + LE(1ull << 40, 8) + run,
       "ReadFile failed while reading message data size"},
      {"negative ID length", LE(~0ull, 8), "ReadFile failed while reading message ID length"},
      {"cut short", LE(0, 8) + LE(run.size() + 100, 8) + run, "ReadFile failed while reading message data"},
  };
  for (const Case& c : cases) {
    // Each case gets a stub of its own under a fresh name.
    Stub stub(UniqueName("gaeb-hostile"), {"--answer-hex", testing_support::Hex(c.answer), "--requests",
                                           "1", "--max-seconds", "30"});
    ASSERT_TRUE(stub.listening()) << c.what;
    TIPCClient client;
    // The pipe name comes from the location file the stub has just written.
    client.SelectServer(FirstLine(LocationPath()));
    MessageRef answer;
    client.Exchange(Request95(), 5000, answer);
    EXPECT_FALSE(client.Answered) << c.what;
    EXPECT_EQ(client.ErrorDesc, c.desc) << c.what;
    EXPECT_NE(client.ErrorCode, 0u) << c.what;
    EXPECT_EQ(stub.Finish().exitCode, 0) << c.what;
  }
}

TEST(StubProcess, BusyPipeRunsTheWaitOut) {
  Stub stub(UniqueName("gaeb-busy"), {"--busy", "--max-seconds", "3"});
  ASSERT_TRUE(stub.listening());
  TIPCClient client;
  client.SelectServer(FirstLine(LocationPath()));
  const int64_t start = platform::WallClockMilliseconds();
  // The stub keeps the pipe busy, so the connection attempt waits out its 400 ms; the range 350 to
  // 2500 allows for timer and scheduling slack.
  client.Connect(400);
  const int64_t took = platform::WallClockMilliseconds() - start;
  EXPECT_FALSE(client.Connected);
  EXPECT_GE(took, 350);
  EXPECT_LT(took, 2500);
  EXPECT_EQ(client.ErrorDesc, "WaitNamedPipe failed while wating for the pipe");
  // Code 121 for a busy pipe, against 2 when no pipe exists below, lets a caller tell a timeout
  // from a missing service.
  EXPECT_EQ(client.ErrorCode, 121u);
  EXPECT_EQ(stub.Finish().exitCode, 0);
}

TEST(StubProcess, NoServiceFailsAtOnce) {
  TIPCClient client;
  client.SelectServer(UniqueName("gaeb-nobody"));
  const int64_t start = platform::WallClockMilliseconds();
  MessageRef answer;
  client.Exchange(Request95(), 5000, answer);
  // Although the timeout is 5000 ms, a pipe that does not exist must fail in under a second.
  EXPECT_LT(platform::WallClockMilliseconds() - start, 1000);
  EXPECT_EQ(client.ErrorDesc, "WaitNamedPipe failed while wating for the pipe");
  EXPECT_EQ(client.ErrorCode, 2u);
  EXPECT_FALSE(answer);
}

TEST(StubProcess, NoLocationFileLeavesTheHostsFileAlone) {
  // A file from a host is in place, and the stub must not touch it.
  ASSERT_EQ(platform::WriteWholeFileExclusive(LocationPath(), "HostPipe\r\n"), 0u);
  std::string pipe = UniqueName("gaeb-quiet");
  // Runs outside Stub because Stub waits for the location file, which this stub never writes.
  auto done = std::async(std::launch::async, [pipe] {
    return platform::RunProcess(StubPath(), {"--pipe", pipe, "--no-location-file", "--setting",
                                             "TAXH=7", "--requests", "1", "--max-seconds", "20"});
  });
  // No file to tell us when it listens: try until it does.
  bool answered = false;
  // Up to 200 tries of a 50 ms exchange plus a 20 ms pause, about 14 s, which ends before the
  // stub's 20 s limit.
  for (int i = 0; i < 200 && !answered; ++i) {
    TIPCClient client;
    client.SelectServer(pipe);
    MessageRef answer;
    client.Exchange(Request95(), 50, answer);
    answered = client.Answered;
    if (answered) {
      EXPECT_EQ(answer->GetData().GetString(u"DATA"), u"7");
    } else {
      platform::Sleep(20);
    }
  }
  EXPECT_TRUE(answered);
  // Waiting for the process first means the file is checked only after the stub has fully ended.
  EXPECT_EQ(done.get().exitCode, 0);
  EXPECT_EQ(FirstLine(LocationPath()), "HostPipe");
}

// What the location file holds (nullopt: no file).
std::optional<std::string> LocationContents() {
  std::string bytes;
  // Any nonzero result from the read is taken as no file.
  if (platform::ReadWholeFile(LocationPath(), bytes) != 0) return std::nullopt;
  return bytes;
}

void SetLocationContents(const std::optional<std::string>& contents) {
  // Removed first, so the exclusive write starts with no file and nullopt leaves none.
  platform::RemoveFile(LocationPath());
  if (contents) {
    ASSERT_EQ(platform::WriteWholeFileExclusive(LocationPath(), *contents), 0u);
  }
}

// However the stub ends, the file it wrote is gone again, or the one it replaced is back as it
// was; it says which pipe it serves and which file it wrote.
TEST(StubProcess, LocationFileIsGivenBackHoweverTheStubEnds) {
  struct Way {
    const char* name;
    std::vector<std::string> args;
    const char* signal;  // sent once the stub listens; none: it ends by itself
  } ways[] = {
      {"after its requests",
       {"--setting", "TAXH=7", "--requests", "1", "--max-seconds", "30"},
       nullptr},
      {"after --max-seconds", {"--max-seconds", "1"}, nullptr},
// On Windows, Ctrl+C is typed into a real console by tests/e2e/console_test.sh.
#ifndef _WIN32
      {"on SIGINT (Ctrl+C)", {"--max-seconds", "30"}, "INT"},
      {"on SIGTERM", {"--max-seconds", "30"}, "TERM"},
      {"on SIGHUP (terminal closed)", {"--max-seconds", "30"}, "HUP"},
#endif
  };
  // A file of two lines checks that the stub restores the whole contents, not just the pipe name.
  const std::optional<std::string> before[] = {std::nullopt,
                                               std::string("HostPipe\r\nsecond line\r\n")};
  for (const Way& way : ways) {
    for (const std::optional<std::string>& old : before) {
      const std::string what =
          std::string(way.name) + (old ? ", replacing a file" : ", no file before");
      SetLocationContents(old);
      const std::string pipe = UniqueName("gaeb-tidy");
      platform::ProcessResult result;
      if (!way.signal) {
        Stub stub(pipe, way.args);
        ASSERT_TRUE(stub.listening()) << what;
        EXPECT_EQ(LocationContents(), pipe + "\r\n") << what;
        // Only the way with --requests 1 needs one served request before it ends by itself.
        if (way.args[0] == "--setting") {
          std::string tax;
          ReadIPCValueSync("TAXH", false, "", tax);
          EXPECT_EQ(tax, "7") << what;
        }
        result = stub.Finish();
      } else {
#ifndef _WIN32
        // The shell starts the stub, waits until it listens, then signals it.
        std::string script = std::string("\"$0\" --pipe ") + pipe + " --max-seconds 30 & pid=$!; "
            "i=0; while ! grep -q '^" + pipe + "' '" + LocationPath() + "' 2>/dev/null; do "
            "i=$((i+1)); [ $i -gt 500 ] && break; sleep 0.02; done; "
            "kill -" + way.signal + " $pid; wait $pid";
        // StubPath becomes $0 for the script; the script waits up to 500 times 20 ms for the
        // stub's name to appear in the file, then signals it and waits for it to exit.
        result = platform::RunProcess("/bin/sh", {"-c", script, StubPath()});
#endif
      }
      EXPECT_EQ(result.exitCode, 0) << what << "\n" << result.err;
      // With nullopt this requires that no file is left at all.
      EXPECT_EQ(LocationContents(), old) << what << "\n" << result.err;
      std::string said = result.err;
      std::erase(said, '\r');  // text mode on Windows
      // The stub reports the full pipe name and the file path on stderr.
      EXPECT_NE(said.find("serving \\\\.\\pipe\\" + pipe + "\n"), std::string::npos)
          << what << said;
      EXPECT_NE(said.find("wrote " + LocationPath()), std::string::npos) << what << said;
    }
  }
  // Leaves no location file for the tests that follow.
  SetLocationContents(std::nullopt);
}

// A second stub beside the first gives the first one's file back when it ends, not a stale one.
TEST(StubProcess, NestedStubsHandTheFileBackInTurn) {
  SetLocationContents(std::string("HostPipe\r\n"));
  const std::string first = UniqueName("gaeb-first"), second = UniqueName("gaeb-second");
  Stub one(first, {"--setting", "TAXH=1", "--requests", "1", "--max-seconds", "30"});
  ASSERT_TRUE(one.listening());
  {
    Stub two(second, {"--setting", "TAXH=2", "--requests", "1", "--max-seconds", "30"});
    ASSERT_TRUE(two.listening());
    std::string tax;
    ReadIPCValueSync("TAXH", false, "", tax);
    EXPECT_EQ(tax, "2");
    EXPECT_EQ(two.Finish().exitCode, 0);
  }
  // When the second stub ends, it puts back the first one's name, which it had replaced, not the
  // host's.
  EXPECT_EQ(LocationContents(), first + "\r\n");
  std::string tax;
  // This read goes through the restored file, so it reaches the first stub and gets "1".
  ReadIPCValueSync("TAXH", false, "", tax);
  EXPECT_EQ(tax, "1");
  EXPECT_EQ(one.Finish().exitCode, 0);
  EXPECT_EQ(LocationContents(), "HostPipe\r\n");
  SetLocationContents(std::nullopt);
}

TEST(StubProcess, HelpNamesEveryOption) {
  platform::ProcessResult result = platform::RunProcess(StubPath(), {"--help"});
  EXPECT_EQ(result.exitCode, 0);
  for (const char* option : {"--pipe", "--setting", "--save-dir", "--requests", "--max-seconds",
                             "--refuse-first", "--drop-after-request", "--delay-ms", "--busy",
                             "--table", "--no-location-file", "--answer-hex", "--help"}) {
    EXPECT_NE(result.out.find(option), std::string::npos) << option;
  }
  // "/?" is an alias that prints the same help text; an unknown option ends with exit code 2.
  EXPECT_EQ(platform::RunProcess(StubPath(), {"/?"}).out, result.out);
  EXPECT_EQ(platform::RunProcess(StubPath(), {"--bogus"}).exitCode, 2);
}

#ifndef _WIN32
TEST(PipeSocketPath, NamesNeverLeaveThePipeFolder) {
  // Names map to files in this folder, with each byte that could leave it written as %XX. A
  // leading dot is encoded so ".." cannot climb up, slashes and backslashes are encoded, the
  // prefix is matched in any case, and a name that is empty, remote or not a pipe maps to an empty
  // string.
  const std::string folder = platform::TempFolder() + "ZVTempDir/pipe/";
  struct Case {
    std::string pipe;
    std::string socket;
  } cases[] = {
      {"\\\\.\\pipe\\ZV-Exchange_1.0", folder + "ZV-Exchange_1.0"},
      {"\\\\.\\PIPE\\a b", folder + "a%20b"},
      {"\\\\.\\pipe\\../../etc/x", folder + "%2E.%2F..%2Fetc%2Fx"},
      {"\\\\.\\pipe\\..", folder + "%2E."},
      {"\\\\.\\pipe\\a\\b", folder + "a%5Cb"},
      {"\\\\.\\pipe\\\xE4", folder + "%E4"},
      {"\\\\.\\pipe\\", ""},
      {"\\\\server\\pipe\\x", ""},
      {"C:\\x", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::PipeSocketPath(c.pipe), c.socket) << c.pipe;
}
#endif

}  // namespace
}  // namespace exchange
