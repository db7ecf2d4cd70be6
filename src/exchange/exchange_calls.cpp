/*
 * Calls the host's exchange service over a named pipe. A read sends one request per attempt
 * through RequestIPCValue and stops at the first answer; a write builds a streamed run per attempt
 * in WriteAttempt, so the document becomes UTF-16 only while it is sent. Each public call wraps
 * its attempts in a CallNote, which appends one TServiceCall to the list given to
 * RecordServiceCalls when the call ends, even by exception. With raiseOnError the first unanswered
 * attempt throws TIPCClientException; without it up to kAttempts are made, kRetryPauseMs apart.
 */
#include "exchange/exchange_calls.h"

#include <memory>
#include <vector>

#include "exchange/ipc_client.h"
#include "exchange/run_source.h"
#include "platform/clock.h"
#include "platform/codepages.h"
#include "support/support.h"

namespace exchange {

const char kServiceLocationFile[] = "ZVX-EXCHANGELOCALSERVICE.TXT";

namespace {

// Not owned: RecordServiceCalls sets and clears it, and while it is null nothing is recorded.
std::vector<TServiceCall>* recordedCalls = nullptr;

// Notes one call for the record, however it ends; the record must never fail a call.
class CallNote {
 public:
  explicit CallNote(const std::string& command) { call_.Command = command; }
  ~CallNote() {
    if (recordedCalls == nullptr) return;
    // The destructor may run while a TIPCClientException unwinds the stack, so a failing push_back
    // is swallowed rather than allowed to terminate the program.
    try {
      recordedCalls->push_back(std::move(call_));
    } catch (...) {
    }
  }
  CallNote(const CallNote&) = delete;
  CallNote& operator=(const CallNote&) = delete;
  // ServerName and Answered take the latest attempt's values, but ErrorCode is only set by a
  // failure, so it keeps the last failing code: failing with 231 and then answering gives Attempts
  // 2, Answered true, ErrorCode 231.
  void Attempt(const std::string& serverName, bool answered, uint32_t error) {
    call_.ServerName = serverName;
    ++call_.Attempts;
    call_.Answered = answered;
    if (!answered) call_.ErrorCode = error;
  }

 private:
  TServiceCall call_;
};

// SYNC is added only when true, so an asynchronous request carries no SYNC field at all.
MessageRef BuildRequest(const std::string& command, int32_t index, const std::string& data,
                        bool sync) {
  MessageRef request = NewMessage();
  TStreamStorage& storage = request->GetData();
  storage.PutString(u"COMMAND", platform::AnsiToWide(command));
  storage.PutInteger(u"INDEX", index);
  storage.PutString(u"DATA", platform::AnsiToWide(data));
  if (sync) storage.PutBoolean(u"SYNC", true);
  return request;
}

// A write's request. Its DATA, the import document, becomes UTF-16 only while it is sent: the
// run is COMMAND, INDEX and DATA's header, then the converted text, then SYNC. A run past the
// storage's limit raises "Stream write error" (TTextRun), as the storage would.
std::unique_ptr<TTextRun> BuildWriteRun(const std::string& command, int32_t index,
                                        const std::string& data, bool sync) {
  auto text = std::make_unique<TUtf16Pieces>(data);
  TStreamStorage head;
  head.PutString(u"COMMAND", platform::AnsiToWide(command));
  head.PutInteger(u"INDEX", index);
  // The header carries the converted length ahead of the text, so the body can follow from the
  // pieces without being copied into the storage; empty text gets no DATA field.
  if (text->Size() > 0) head.AppendHeader(u"DATA", text->Size());
  TStreamStorage tail;
  if (sync) tail.PutBoolean(u"SYNC", true);
  return std::make_unique<TTextRun>(head.Bytes(), std::move(text), tail.Bytes());
}

std::string AnswerData(const MessageRef& answer) {
  return platform::WideToAnsi(answer->GetData().GetString(u"DATA"));
}

// One attempt of a write call: true when the service answered; reply filled when asked for.
bool WriteAttempt(const std::string& data, int32_t index, bool raiseOnError,
                  const std::string& command, bool sync, std::string* reply, CallNote& note) {
  // A new client and a fresh read of the location file on each attempt, so a pipe name changed
  // between attempts is used on the retry.
  auto client = std::make_unique<TIPCClient>();
  std::string serverName;
  ReadExchangeServiceName(serverName);
  client->SelectServer(serverName);
  std::unique_ptr<TTextRun> run = BuildWriteRun(command, index, data, sync);
  MessageRef answer;
  client->Exchange(std::string(), *run, kServiceTimeoutMs, answer);
  // The converted text is freed as soon as it has been sent, before the answer is decoded.
  run.reset();
  note.Attempt(serverName, client->Answered, client->ErrorCode);
  // note.Attempt runs first, so the attempt that raises is still counted in the record.
  if (raiseOnError && !client->Answered) {
    throw TIPCClientException(std::string(sync ? "WriteIPCValueSync" : "WriteIPCValueASync") +
                              ": Der Server " + client->ServerName + " antwortet nicht");
  }
  if (client->Answered) {
    if (reply) *reply = AnswerData(answer);
    return true;
  }
  // The pause follows every unanswered attempt, the last one included.
  platform::Sleep(kRetryPauseMs);
  return false;
}

}  // namespace

void RecordServiceCalls(std::vector<TServiceCall>* calls) { recordedCalls = calls; }

void ReadExchangeServiceName(std::string& name) {
  std::string path = support::TempSubFolder("") + kServiceLocationFile;
  std::vector<std::string> lines;
  support::LoadLinesWithRetry(lines, path);
  name = lines.empty() ? std::string() : lines.front();
  // The first line also ends at a NUL byte.
  if (size_t nul = name.find('\0'); nul != std::string::npos) name.resize(nul);
}

void RequestIPCValue(const std::string& command, const std::string& serverName, TIPCResult& result,
                     const std::string& data, std::string& value) {
  // Reset so that no field from an earlier attempt survives into this one.
  result = TIPCResult{};
  auto client = std::make_unique<TIPCClient>();
  client->SelectServer(serverName);
  MessageRef request = BuildRequest(command, -1, data, true);
  MessageRef answer;
  client->Exchange(request, kServiceTimeoutMs, answer);
  // Only a complete answer counts: half a "TAXH" must not become the tax rate.
  value = (answer && client->Answered) ? AnswerData(answer) : std::string();
  result.Answered = client->Answered;
  result.ErrorDesc = client->ErrorDesc;
  result.ComputerName = client->ComputerName;
  result.ServerName = client->ServerName;
  result.ErrorCode = client->ErrorCode;
}

void ReadIPCValueSync(const std::string& command, bool raiseOnError, const std::string& data,
                      std::string& value) {
  value.clear();
  std::string serverName;
  // Read once per call: all read attempts go to the same pipe name.
  ReadExchangeServiceName(serverName);
  CallNote note(command);
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    TIPCResult result;
    // value is overwritten on every attempt, and it is empty after any attempt that got no
    // complete answer.
    RequestIPCValue(command, serverName, result, data, value);
    note.Attempt(serverName, result.Answered, result.ErrorCode);
    if (raiseOnError && !result.Answered) {
      throw TIPCClientException("Named Pipe Error [ReadIPCValueSync]\r\nErrorDesc: " +
                                result.ErrorDesc + "\r\nComputerName: " + result.ComputerName +
                                "\r\nServerName: " + result.ServerName);
    }
    if (result.Answered) return;
    platform::Sleep(kRetryPauseMs);
  }
}

void WriteIPCValueSync(const std::string& data, int32_t index, bool raiseOnError,
                       const std::string& command, std::string& reply) {
  reply.clear();
  // Empty data sends nothing and leaves no record.
  if (data.empty()) return;
  CallNote note(command);
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    if (WriteAttempt(data, index, raiseOnError, command, true, &reply, note)) return;
  }
}

bool WriteIPCValueASync(const std::string& data, int32_t index, bool raiseOnError,
                        const std::string& command) {
  // As in WriteIPCValueSync, empty data returns false at once and is not recorded.
  if (data.empty()) return false;
  CallNote note(command);
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    if (WriteAttempt(data, index, raiseOnError, command, false, nullptr, note)) return true;
  }
  return false;
}

}  // namespace exchange
