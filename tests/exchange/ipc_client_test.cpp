/*
 * Tests TIPCClient.Exchange, which connects to a named pipe and sends a request as an ID length
 * with the ID, a data length, data chunks of at most 65536 bytes and an 8-byte end marker. It then
 * reads and checks the answer frame. FakeHost scripts open results, waits and answer bytes, and
 * records every write, read size and close. The cases cover connect failures and time-outs,
 * answers split into any read sizes, impossible lengths and write failures. Each is judged by
 * Answered, ErrorDesc, ErrorCode and whether answer is set.
 */
#include <gtest/gtest.h>

#include "exchange/ipc_client.h"
#include "platform/clock.h"
#include "testing/fake_clock.h"
#include "testing/fake_host.h"
#include "testing/requests.h"

namespace exchange {
namespace {

using testing_support::FakeHost;
using testing_support::Script;
using testing_support::Frame;
using testing_support::Hex;
using testing_support::LE;
using testing_support::StringEntry;

// A settings request whose data run is exactly 95 bytes, as the frame tests assert.
MessageRef Request95() { return testing_support::SettingRequest(u"DEFAULTFONT"); }

std::string Answer(const std::u16string& data, const std::string& id = "") {
  return Frame(id, StringEntry(u"DATA", data));
}

// A service that takes the request and sends nothing back.
Script Silent() {
  Script script;
  // With no answer bytes the client's first read fails, reported below with code 109.
  script.raw = "";
  return script;
}

TEST(IPCClient, SelectServerBuildsThePipePath) {
  TIPCClient client;
  EXPECT_EQ(client.ComputerName, ".");
  client.SelectServer("X");
  EXPECT_EQ(client.PipePath, "\\\\.\\pipe\\X");
  client.SelectServer("");
  EXPECT_EQ(client.PipePath, "\\\\.\\pipe\\");
}

TEST(IPCClient, RequestFrameThenEndMarkerThenClose) {
  FakeHost transport;
  Script script;
  script.raw = Answer(u"Arial");
  transport.scripts.push_back(script);
  TIPCClient client;
  client.SelectServer("ZV");
  MessageRef request = Request95();
  ASSERT_EQ(request->GetData().Size(), 95);
  MessageRef answer;
  client.Exchange(request, 5000, answer);

  ASSERT_TRUE(client.Answered);
  EXPECT_EQ(client.ErrorDesc, "");
  EXPECT_EQ(client.ErrorCode, 0u);
  EXPECT_EQ(transport.opened, std::vector<std::string>{"\\\\.\\pipe\\ZV"});
  const auto& record = transport.requests.at(0);
  ASSERT_EQ(record.writes.size(), 4u);  // ID length + ID, data length, one chunk, end marker
  EXPECT_EQ(Hex(record.writes[0]), "0000000000000000");
  // 95 as an 8-byte little-endian length.
  EXPECT_EQ(Hex(record.writes[1]), "5F00000000000000");
  EXPECT_EQ(record.writes[2], request->GetData().Bytes());
  EXPECT_EQ(Hex(record.writes[3]), "FFFFFFFFFFFFFFFF");
  // The pipe is closed once the exchange ends, and Connected is false again.
  EXPECT_TRUE(record.closed);
  EXPECT_FALSE(client.Connected);
  EXPECT_EQ(answer->GetData().GetString(u"DATA"), u"Arial");
}

TEST(IPCClient, IdGoesOutInOneWriteAndDataInFullChunks) {
  FakeHost transport;
  transport.scripts.push_back(Silent());
  TIPCClient client;
  client.SelectServer("ZV");
  MessageRef request = NewMessage();
  request->SetID("REQ");
  // 65546 UTF-16 characters are 131092 bytes. Adding the 4+8 name bytes and the 8-byte length
  // makes a run of 131112, sent as 65536, 65536 and 40.
  std::u16string big(65536 + 10, u'x');  // run: 12 + 8 + 131092 bytes
  request->GetData().PutString(u"DATA", big);
  const size_t size = request->GetData().Bytes().size();
  MessageRef answer;
  client.Exchange(request, 5000, answer);
  const auto& writes = transport.requests.at(0).writes;
  ASSERT_EQ(writes.size(), 6u);
  // The ID length and the ID share one write.
  EXPECT_EQ(writes[0], LE(3, 8) + "REQ");
  EXPECT_EQ(writes[1], LE(size, 8));
  EXPECT_EQ(writes[2].size(), 65536u);
  EXPECT_EQ(writes[3].size(), 65536u);
  EXPECT_EQ(writes[4].size(), size - 2 * 65536);
  EXPECT_EQ(writes[2] + writes[3] + writes[4], request->GetData().Bytes());
  // Nothing comes back: the read fails once the service has gone.
  EXPECT_FALSE(client.Answered);
  EXPECT_EQ(client.ErrorDesc, "ReadFile failed while reading message ID length");
  EXPECT_EQ(client.ErrorCode, 109u);
  // A failed read still leaves a message in answer, unlike the connect and write failures below.
  ASSERT_TRUE(answer);
}

TEST(IPCClient, ConnectFailures) {
  struct Case {
    const char* what;
    std::deque<uint32_t> opens;
    uint32_t waitError;
    uint32_t timeoutMs;
    const char* desc;
    uint32_t code;
  } cases[] = {
      {"no service", {2}, 2, 5000, "WaitNamedPipe failed while wating for the pipe", 2},
      {"busy, wait runs out", {231}, 121, 5000, "WaitNamedPipe failed while wating for the pipe", 121},
      {"access denied", {5}, 0, 5000, "CreateFile failed while creating new pipe handle", 5},
      {"zero time-out", {}, 0, 0, "IPC client failed with WAIT timeout", 258},
  };
  // An open result of 2 with a failing wait, and 231 with a wait failing on 121, both fail in the
  // wait. An open result of 5 is reported without waiting. A zero time-out fails with 258 before
  // any open. None may take a second, send a request or leave answer set.
  for (const Case& c : cases) {
    FakeHost transport;
    transport.openResults = c.opens;
    transport.waitError = c.waitError;
    TIPCClient client;
    client.SelectServer("ZV");
    MessageRef answer = NewMessage();
    const int64_t start = platform::WallClockMilliseconds();
    client.Exchange(Request95(), c.timeoutMs, answer);
    EXPECT_LT(platform::WallClockMilliseconds() - start, 1000) << c.what;
    EXPECT_EQ(client.ErrorDesc, c.desc) << c.what;
    EXPECT_EQ(client.ErrorCode, c.code) << c.what;
    EXPECT_FALSE(client.Answered) << c.what;
    // answer held a message before the call, so a failed connect resets it.
    EXPECT_FALSE(answer) << c.what;
    EXPECT_TRUE(transport.requests.empty()) << c.what;
    EXPECT_EQ(transport.opened.size(), c.timeoutMs ? 1u : 0u) << c.what;
  }
}

// Each wait is told only the time that is left, and the time-out is wall-clock time.
TEST(IPCClient, WaitThatKeepsLosingTheInstanceEndsInTimeout) {
  testing_support::FakeClock clock;
  FakeHost transport;
  transport.openResults.assign(1000, 231);
  transport.waitError = 0;
  // Every open reports busy and every wait succeeds after 20 fake milliseconds, so the client
  // keeps retrying. Each wait is given 200 minus the time already spent, and the loop ends with
  // 258 when the fake clock reaches exactly 200.
  transport.waitSleepMs = 20;
  TIPCClient client;
  client.SelectServer("ZV");
  MessageRef answer;
  client.Exchange(Request95(), 200, answer);
  EXPECT_EQ(client.ErrorDesc, "IPC client failed with WAIT timeout");
  EXPECT_EQ(client.ErrorCode, 258u);
  EXPECT_EQ(clock.Milliseconds(), 200);
  EXPECT_EQ(transport.waitTimeouts,
            (std::vector<uint32_t>{200, 180, 160, 140, 120, 100, 80, 60, 40, 20}));
}

TEST(IPCClient, WaitThenOpenConnects) {
  FakeHost transport;
  // The first open fails with 2 and the wait succeeds. The second sees 231 and the wait succeeds
  // again. The third open connects, giving three opens and one request.
  transport.openResults = {2, 231};
  transport.waitError = 0;
  transport.scripts.push_back(Silent());
  TIPCClient client;
  client.SelectServer("ZV");
  MessageRef answer;
  client.Exchange(Request95(), 5000, answer);
  EXPECT_FALSE(client.Answered);
  EXPECT_EQ(transport.opened.size(), 3u);
  EXPECT_EQ(transport.requests.size(), 1u);
}

TEST(IPCClient, AnswersAreAssembledFromAnyPieces) {
  const std::u16string data(70000, u'\u00F6');
  // Pieces of 1, 3 and 7 bytes split the 8-byte lengths and the UTF-16 characters across reads,
  // while 0 lets each read take what it asks. moreData makes every read report an error yet
  // deliver its bytes, and the answer must still be assembled.
  for (size_t piece : {size_t{1}, size_t{3}, size_t{7}, size_t{65535}, size_t{0}}) {
    for (bool moreData : {false, true}) {
      FakeHost transport;
      Script script;
      script.raw = Answer(data, "ID7");
      script.piece = piece;
      script.moreData = moreData;
      transport.scripts.push_back(script);
      TIPCClient client;
      client.SelectServer("ZV");
      MessageRef answer;
      client.Exchange(Request95(), 5000, answer);
      ASSERT_TRUE(client.Answered) << piece << " " << moreData << " " << client.ErrorDesc;
      std::string id;
      answer->GetID(id);
      EXPECT_EQ(id, "ID7");
      // The assembled data is positioned at its start, ready to be read.
      EXPECT_EQ(answer->GetData().Position(), 0);
      EXPECT_EQ(answer->GetData().GetString(u"DATA"), data) << piece;
    }
  }
}

TEST(IPCClient, EmptyAnswerCountsAsAnswered) {
  FakeHost transport;
  Script script;
  script.raw = Frame("", "");
  transport.scripts.push_back(script);
  TIPCClient client;
  client.SelectServer("ZV");
  MessageRef answer;
  client.Exchange(Request95(), 5000, answer);
  ASSERT_TRUE(client.Answered);
  std::string id = "x";
  answer->GetID(id);
  EXPECT_EQ(id, "");
  // A frame with an empty ID and an empty run is a complete answer of size 0.
  EXPECT_EQ(answer->GetData().Size(), 0);
}

// The service may say anything: lengths that cannot be true, a pipe closed halfway, reads of
// nothing. None may crash, allocate what the lengths claim, or spin.
TEST(IPCClient, HostileAnswersAreNotAnswered) {
  const std::string run = StringEntry(u"DATA", u"19");
  struct Case {
    const char* what;
    std::string answer;
    bool zeroRead;
    const char* desc;
    uint32_t code;
    bool dataKept;
  } cases[] = {
      {"nothing", "", false, "ReadFile failed while reading message ID length", 109, false},
      {"ID length cut", LE(0, 4), false, "ReadFile failed while reading message ID length", 109, false},
      {"negative ID length", LE(~0ull, 8), false, "ReadFile failed while reading message ID length", 13, false},
      {"huge ID length", LE(1ull << 62, 8) + "abc", false, "ReadFile failed while reading message ID length", 13, false},
      {"ID cut short", LE(100, 8) + "abc", false, "ReadFile failed while reading message ID", 109, false},
      {"ID of 2 GiB, 3 bytes sent", LE(0x7FFFFFFF, 8) + "abc", false, "ReadFile failed while reading message ID", 109, false},
      {"negative data length", LE(0, 8) + LE(~0ull - 5, 8) + run, false, "ReadFile failed while reading message data size", 13, false},
      {"huge data length", LE(0, 8) + LE(1ull << 40, 8) + run, false, "ReadFile failed while reading message data size", 13, false},
      {"data cut short", LE(0, 8) + LE(run.size() + 10, 8) + run, false, "ReadFile failed while reading message data", 109, true},
      {"zero-byte read", LE(0, 8) + LE(run.size() + 10, 8) + run, true, "ReadFile failed while reading message data", 109, true},
      {"zero-byte read in length", LE(0, 8) + LE(0, 3), true, "ReadFile failed while reading message data size", 109, false},
  };
  // Lengths that read as negative or larger than any answer fail at once with 13, while answers
  // cut short fail with 109. Only a cut data part keeps what arrived, here the whole 24-byte run.
  for (const Case& c : cases) {
    FakeHost transport;
    Script script;
    script.raw = c.answer;
    script.zeroReadAtEnd = c.zeroRead;
    // Reads of at most 5 bytes make every length arrive in pieces.
    script.piece = 5;
    transport.scripts.push_back(script);
    TIPCClient client;
    client.SelectServer("ZV");
    MessageRef answer;
    client.Exchange(Request95(), 5000, answer);
    EXPECT_FALSE(client.Answered) << c.what;
    EXPECT_EQ(client.ErrorDesc, c.desc) << c.what;
    EXPECT_EQ(client.ErrorCode, c.code) << c.what;
    ASSERT_TRUE(answer) << c.what;
    EXPECT_EQ(answer->GetData().Size(), c.dataKept ? static_cast<int64_t>(run.size()) : 0) << c.what;
    // The end marker still goes out, and the pipe is closed.
    EXPECT_EQ(Hex(transport.requests[0].writes.back()), "FFFFFFFFFFFFFFFF") << c.what;
    EXPECT_TRUE(transport.requests[0].closed) << c.what;
  }
}

TEST(IPCClient, ReadsNeverAskForMoreThanIsMissing) {
  FakeHost transport;
  Script script;
  const std::u16string data(40000, u'a');  // a run of 80,020 bytes
  script.raw = Answer(data, "ID") + "TRAILING BYTES OF A CHATTY SERVICE";
  transport.scripts.push_back(script);
  TIPCClient client;
  client.SelectServer("ZV");
  MessageRef answer;
  client.Exchange(Request95(), 5000, answer);
  ASSERT_TRUE(client.Answered);
  const auto& record = transport.requests[0];
  EXPECT_EQ(record.answerLeft, std::string("TRAILING BYTES OF A CHATTY SERVICE").size());
  // The reads ask for 8 for the ID length, 2 for "ID", 8 for the data length, then 65536 and the
  // remaining 14484 of the 80020-byte run. No read reaches the trailing bytes.
  std::vector<size_t> expected{8, 2, 8, 65536, 80020 - 65536};
  EXPECT_EQ(record.readAsks, expected);
}

TEST(IPCClient, WriteFailuresNameTheirStep) {
  const char* steps[] = {"WriteFile failed while writing message ID",
                         "WriteFile failed while writing message data size",
                         "WriteFile failed while writing message chunk"};
  for (int failing = 0; failing < 3; ++failing) {
    FakeHost transport;
    Script script;
    // Write 0 carries the ID length and ID, write 1 the data length and write 2 the first chunk.
    // Each failure is reported with 232 and stops before any read.
    script.failWrite = failing;
    script.raw = Answer(u"x");
    transport.scripts.push_back(script);
    TIPCClient client;
    client.SelectServer("ZV");
    MessageRef answer = NewMessage();
    client.Exchange(Request95(), 5000, answer);
    EXPECT_EQ(client.ErrorDesc, steps[failing]);
    EXPECT_EQ(client.ErrorCode, 232u);
    EXPECT_FALSE(client.Answered);
    EXPECT_FALSE(answer) << "no answer when the request did not go out";
    EXPECT_TRUE(transport.requests[0].readAsks.empty());
  }
}

}  // namespace
}  // namespace exchange
