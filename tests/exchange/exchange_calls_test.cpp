/*
 * Tests the exchange calls that read a setting from, or write a document to, the exchange service
 * over a named pipe. Each test runs against a FakeHost transport that records every open and
 * write. Before each test the fixture writes a location file whose first line names the pipe, and
 * it empties the file afterwards. The tests check the exact bytes of the request run, the number
 * of attempts and their 50 ms pauses, how raising and quiet callers report a missing service, and
 * that only complete answers yield a value.
 */
#include "exchange/exchange_calls.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "exchange/message_data.h"
#include "platform/codepages.h"
#include "platform/files.h"
#include "support/support.h"
#include "testing/assertions.h"
#include "testing/fake_clock.h"
#include "testing/fake_host.h"
#include "testing/memory_files.h"
#include "testing/stub_process.h"

namespace exchange {
namespace {

using testing_support::FakeHost;
using testing_support::Script;
using testing_support::Frame;
using testing_support::Hex;
using testing_support::LE;
using testing_support::StringEntry;

std::string LocationPath() { return testing_support::ServiceLocationFile(); }

class ExchangeCalls : public ::testing::Test {
 protected:
  void SetUp() override { Location("ZVService\r\n"); }
  void TearDown() override { Location(""); }
  static void Location(const std::string& text) {
    ASSERT_EQ(platform::WriteWholeFileExclusive(LocationPath(), text), 0u);
  }
  static Script Answering(const std::string& frame) {
    Script script;
    script.raw = frame;
    return script;
  }
  // The request's data run as the fake received it.
  static std::string RequestRun(const testing_support::Request& record) {
    std::string wire = record.Wire();
    EXPECT_GE(wire.size(), 24u);
    EXPECT_EQ(Hex(wire.substr(0, 8)), "0000000000000000");
    // The wire holds an 8-byte ID length (zero, since these calls send no ID), an 8-byte data
    // length, the run and an 8-byte end marker. Dropping the first 16 bytes and the last 8 leaves
    // the run.
    return wire.substr(16, wire.size() - 24);
  }
};

TEST_F(ExchangeCalls, ReadSendsThreeEntriesAndReturnsData) {
  FakeHost transport;
  transport.scripts.push_back(Answering(Frame("", StringEntry(u"X", u"y") + StringEntry(u"DATA", u"Arial \u00C4"))));
  std::string value = "stale";
  ReadIPCValueSync("DEFAULTFONT", false, "", value);
  // The UTF-16 answer comes back as single-byte text, so U+00C4 becomes the byte C4, and it
  // replaces the stale value.
  EXPECT_EQ(value, "Arial \xC4");
  ASSERT_EQ(transport.requests.size(), 1u);
  EXPECT_EQ(transport.opened[0], "\\\\.\\pipe\\ZVService");
  std::string run = RequestRun(transport.requests[0]);
  // The run is 95 bytes: the COMMAND entry takes 4+14+8+22 = 48, INDEX 4+10+8+4 = 26 and SYNC
  // 4+8+8+1 = 21. A read sends INDEX as -1.
  EXPECT_EQ(run.size(), 95u);
  EXPECT_EQ(run, StringEntry(u"COMMAND", u"DEFAULTFONT") + LE(10, 4) +
                     testing_support::Utf16(u"INDEX") + LE(4, 8) + LE(0xFFFFFFFF, 4) + LE(8, 4) +
                     testing_support::Utf16(u"SYNC") + LE(1, 8) + "\x01");
}

TEST_F(ExchangeCalls, AsyncWriteSendsIndexAndDataWithoutSync) {
  FakeHost transport;
  transport.scripts.push_back(Answering(Frame("", "")));
  // An asynchronous write has no SYNC entry, so its run ends with DATA, which for "{" takes
  // 4+8+8+2 = 22 bytes.
  EXPECT_TRUE(WriteIPCValueASync("{", 11, false, "OUTDATA"));
  std::string run = RequestRun(transport.requests.at(0));
  std::string data = StringEntry(u"DATA", u"{");
  EXPECT_EQ(data.size(), 22u);
  EXPECT_EQ(run, StringEntry(u"COMMAND", u"OUTDATA") + LE(10, 4) + testing_support::Utf16(u"INDEX") +
                     LE(4, 8) + LE(11, 4) + data);
}

TEST_F(ExchangeCalls, SyncWriteReturnsTheReply) {
  FakeHost transport;
  transport.scripts.push_back(Answering(Frame("", StringEntry(u"DATA", u"OK"))));
  std::string reply;
  WriteIPCValueSync("{}", 11, false, "OUTDATA", reply);
  EXPECT_EQ(reply, "OK");
  std::string run = RequestRun(transport.requests.at(0));
  // The last 21 bytes are the SYNC entry with its one-byte true value, following DATA.
  EXPECT_EQ(run.substr(run.size() - 21), LE(8, 4) + testing_support::Utf16(u"SYNC") + LE(1, 8) + "\x01");
}

// A document of several chunks, made into UTF-16 while it is sent, goes out byte for byte and
// write for write as the message holding its whole UTF-16 text would.
TEST_F(ExchangeCalls, LargeDocumentGoesOutAsItsWholeMessageWould) {
  std::string json = "{\"Parts\":[";
  // More than 150000 bytes of single-byte text spans several 65536-byte chunks once each byte
  // becomes two. The bytes above 0x7F go through the conversion while streaming.
  while (json.size() < 150000)
    json +=
        "{\"Description1\":\"Stra\xDF"
        "e \x80 \xE4\"},";
  json += "{}]}";
  // Both call forms must produce exactly the writes a prebuilt message would: the empty ID length,
  // the run's length, 65536-byte chunks and the end marker.
  for (bool sync : {false, true}) {
    FakeHost transport;
    transport.scripts.push_back(Answering(Frame("", "")));
    std::string reply;
    if (sync)
      WriteIPCValueSync(json, 11, false, "OUTDATA", reply);
    else
      EXPECT_TRUE(WriteIPCValueASync(json, 11, false, "OUTDATA"));
    MessageRef whole = NewMessage();
    TStreamStorage& storage = whole->GetData();
    storage.PutString(u"COMMAND", u"OUTDATA");
    storage.PutInteger(u"INDEX", 11);
    storage.PutString(u"DATA", platform::AnsiToWide(json));
    if (sync) storage.PutBoolean(u"SYNC", true);
    const std::string& run = storage.Bytes();
    const auto& writes = transport.requests.at(0).writes;
    std::vector<std::string> expected{LE(0, 8), LE(run.size(), 8)};
    for (size_t at = 0; at < run.size(); at += 65536) expected.push_back(run.substr(at, 65536));
    expected.push_back(std::string(8, '\xFF'));
    ASSERT_EQ(writes.size(), expected.size()) << sync;
    for (size_t i = 0; i < writes.size(); ++i)
      EXPECT_TRUE(writes[i] == expected[i]) << sync << " write " << i;
  }
}

// With empty data nothing is read or sent: a location file held by another process would
// otherwise keep the call waiting for ten seconds.
TEST_F(ExchangeCalls, EmptyDataNeitherReadsTheFileNorOpensAPipe) {
  FakeHost transport;
  testing_support::MemoryFileSystem files(platform::SystemFileSystem());
  files.Hold(LocationPath());
  testing_support::FakeClock clock;
  std::string reply = "stale";
  // With empty data, a sync write clears the reply and an async write reports failure, without
  // opening the held location file, pausing or opening a pipe.
  WriteIPCValueSync("", 11, true, "OUTDATA", reply);
  EXPECT_EQ(reply, "");
  EXPECT_FALSE(WriteIPCValueASync("", 11, true, "OUTDATA"));
  EXPECT_TRUE(clock.Pauses().empty());
  EXPECT_EQ(files.Opens(LocationPath()), 0);
  EXPECT_TRUE(transport.opened.empty());
}

TEST_F(ExchangeCalls, FirstLineOfTheLocationFileNamesThePipe) {
  struct Case {
    std::string file;
    std::string pipe;
  } cases[] = {
      {"PipeA\r\nPipeB\r\n", "PipeA"},
      {" Pipe A \n", " Pipe A "},
      {"PipeC", "PipeC"},
      {std::string("PipeD\0rest\r\n", 12), "PipeD"},
      {"\r\nPipeE", ""},
      {"", ""},
  };
  // Only the first line names the pipe. It ends at CR, LF or a NUL byte, and surrounding spaces
  // stay. A leading line break gives an empty name, and the result always replaces the stale
  // value.
  for (const Case& c : cases) {
    Location(c.file);
    std::string name = "stale";
    ReadExchangeServiceName(name);
    EXPECT_EQ(name, c.pipe) << Hex(c.file);
  }
  Location("PipeA\r\nPipeB");
  FakeHost transport;
  std::string value;
  ReadIPCValueSync("TAXH", false, "", value);
  EXPECT_EQ(transport.opened.at(0), "\\\\.\\pipe\\PipeA");
}

TEST_F(ExchangeCalls, MissingLocationFileMeansNoServer) {
  ASSERT_TRUE(std::remove(LocationPath().c_str()) == 0);
  FakeHost transport;
  transport.openResults = {2, 2, 2};
  transport.waitError = 2;
  std::string value;
  ReadIPCValueSync("TAXH", false, "", value);
  EXPECT_EQ(value, "");
  // Without the file the name is empty, yet all three attempts still open the bare pipe prefix,
  // and the value ends empty.
  EXPECT_EQ(transport.opened, std::vector<std::string>(3, "\\\\.\\pipe\\"));
}

// A failed attempt is followed by a pause of 50 ms.
TEST_F(ExchangeCalls, ServiceAnsweringTheSecondAttempt) {
  testing_support::FakeClock clock;
  FakeHost transport;
  transport.openResults = {2};
  transport.waitError = 2;
  std::string value;
  // The first open fails, its wait fails at once; the second attempt connects.
  transport.scripts.push_back(Answering(Frame("", StringEntry(u"DATA", u"19"))));
  ReadIPCValueSync("TAXH", false, "", value);
  EXPECT_EQ(value, "19");
  EXPECT_EQ(transport.opened.size(), 2u);
  // Open result 2 with a failing wait makes the first attempt fail. A single 50 ms pause precedes
  // the second attempt, which connects.
  EXPECT_EQ(clock.Pauses(), std::vector<uint32_t>{50});
}

TEST_F(ExchangeCalls, NoServiceMeansThreeAttemptsAndNoException) {
  testing_support::FakeClock clock;
  FakeHost transport;
  transport.openResults = {2, 2, 2, 2, 2, 2, 2, 2, 2};
  transport.waitError = 2;
  std::string value = "stale";
  ReadIPCValueSync("TAXH", false, "", value);
  EXPECT_EQ(value, "");
  std::string reply = "stale";
  WriteIPCValueSync("{}", 11, false, "OUTDATA", reply);
  EXPECT_EQ(reply, "");
  EXPECT_FALSE(WriteIPCValueASync("{}", 11, false, "OUTDATA"));
  EXPECT_EQ(transport.opened.size(), 9u);
  // Each of the three calls tries three times and pauses 50 ms after every failed attempt, the
  // last one included, giving 3 × 3 = 9 opens and 9 pauses.
  EXPECT_EQ(clock.Pauses(), std::vector<uint32_t>(9, 50));
}

TEST_F(ExchangeCalls, RaisingCallersGetTheServiceText) {
  FakeHost transport;
  transport.openResults.assign(10, 2);
  transport.waitError = 2;
  std::string value;
  EXPECT_THROW_MSG(ReadIPCValueSync("TAXH", true, "", value), TIPCClientException,
                   "Named Pipe Error [ReadIPCValueSync]\r\nErrorDesc: WaitNamedPipe failed while "
                   "wating for the pipe\r\nComputerName: .\r\nServerName: ZVService");
  EXPECT_THROW_MSG(WriteIPCValueSync("{}", 11, true, "OUTDATA", value), TIPCClientException,
                   "WriteIPCValueSync: Der Server ZVService antwortet nicht");
  EXPECT_THROW_MSG(WriteIPCValueASync("{}", 11, true, "OUTDATA"), TIPCClientException,
                   "WriteIPCValueASync: Der Server ZVService antwortet nicht");
  // Callers asking for exceptions try only once. The read reports the pipe-wait failure with
  // computer and server names, and the writes report a fixed German text naming the server.
  EXPECT_EQ(transport.opened.size(), 3u) << "one attempt each";
}

// Half an answer is no answer: a cut "TAXH" must not become the tax rate.
TEST_F(ExchangeCalls, SettingsComeOnlyFromCompleteAnswers) {
  FakeHost transport;
  std::string run = StringEntry(u"DATA", u"19");
  for (int i = 0; i < 4; ++i) {
    // Each answer claims 4 more data bytes than it sends, so reading the data falls short.
    transport.scripts.push_back(Answering(LE(0, 8) + LE(run.size() + 4, 8) + run));
  }
  std::string value = "stale";
  TIPCResult result;
  RequestIPCValue("TAXH", "ZVService", result, "", value);
  EXPECT_FALSE(result.Answered);
  EXPECT_EQ(result.ErrorDesc, "ReadFile failed while reading message data");
  EXPECT_EQ(result.ServerName, "ZVService");
  EXPECT_EQ(result.ComputerName, ".");
  EXPECT_EQ(value, "");
  ReadIPCValueSync("TAXH", false, "", value);
  EXPECT_EQ(value, "");
  // RequestIPCValue makes one attempt, while ReadIPCValueSync retries the cut answer three times.
  // That gives four requests and an empty value both times.
  EXPECT_EQ(transport.requests.size(), 4u) << "one attempt, then three";
}

TEST_F(ExchangeCalls, AnswerWithoutDataCountsAsAnswered) {
  FakeHost transport;
  transport.scripts.push_back(Answering(Frame("", StringEntry(u"OTHER", u"x"))));
  std::string value = "stale";
  ReadIPCValueSync("TAXH", false, "", value);
  EXPECT_EQ(value, "");
  // An answer lacking DATA still counts as answered, so no retry follows and the value becomes
  // empty.
  EXPECT_EQ(transport.requests.size(), 1u);
}

}  // namespace
}  // namespace exchange
