/*
 * Runs one request/answer conversation over a named pipe. Connect opens the pipe and retries while
 * the server is absent or busy. SendRequest writes the ID length, the ID, the data size and then
 * the data chunks, each length as a little-endian 64-bit field. ReceiveAnswer reads the same
 * layout back into a new message. Converse wraps a transfer between Connect and Disconnect, so the
 * pipe is closed both on return and on exception. A failing step goes through Fail, which records
 * the step's text and code in ErrorDesc and ErrorCode and returns false so the caller stops there.
 */
#include "exchange/ipc_client.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/pipes.h"

namespace exchange {
namespace {

constexpr uint32_t kErrorInvalidData = 13;  // an answer whose lengths cannot be true

// Step texts stored in ErrorDesc by Fail; each names the platform call and the stage of the
// conversation it failed in.
const char kCreateFileFailed[] = "CreateFile failed while creating new pipe handle";
const char kWaitFailed[] = "WaitNamedPipe failed while wating for the pipe";
const char kTimeout[] = "IPC client failed with WAIT timeout";
const char kWriteId[] = "WriteFile failed while writing message ID";
const char kWriteSize[] = "WriteFile failed while writing message data size";
const char kWriteChunk[] = "WriteFile failed while writing message chunk";
const char kReadIdLength[] = "ReadFile failed while reading message ID length";
const char kReadId[] = "ReadFile failed while reading message ID";
const char kReadSize[] = "ReadFile failed while reading message data size";
const char kReadData[] = "ReadFile failed while reading message data";

// Writes the value as eight bytes, least significant first, whatever the machine's byte order;
// e.g. 300 gives 2C 01 00 00 00 00 00 00.
void PutLE64(unsigned char* out, int64_t value) {
  for (int i = 0; i < 8; ++i) out[i] = static_cast<unsigned char>(static_cast<uint64_t>(value) >> (8 * i));
}

// Inverse of PutLE64: walks from the last byte down and shifts one byte in each step, so byte 0
// ends up lowest; eight 0xFF bytes read back as -1.
int64_t GetLE64(const unsigned char* in) {
  uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = (value << 8) | in[i];
  return static_cast<int64_t>(value);
}

}  // namespace

// The computer name "." makes SelectServer build a path to a pipe on the local machine.
TIPCClient::TIPCClient() : ComputerName(".") {}

TIPCClient::~TIPCClient() = default;

void TIPCClient::SelectServer(const std::string& name) {
  ServerName = name;
  // For the name "svc" this gives \\.\pipe\svc; Connect opens and waits on PipePath as set here.
  PipePath = "\\\\" + ComputerName + "\\pipe\\" + ServerName;
}

// Always returns false, so callers can write return Fail(step, code); a later failure overwrites
// the earlier text and code.
bool TIPCClient::Fail(const char* step, uint32_t code) {
  ErrorDesc = step;
  ErrorCode = code;
  return false;
}

void TIPCClient::Connect(uint32_t timeoutMs) {
  // Drops any earlier pipe and clears the previous error, so a failed Connect leaves Connected
  // false with only its own cause recorded.
  Handle.reset();
  Connected = false;
  ErrorDesc.clear();
  ErrorCode = 0;
  platform::PipeTransport& transport = platform::CurrentPipeTransport();
  const int64_t start = platform::WallClockMilliseconds();
  // llabs keeps the measured time non-negative when the wall clock steps backwards.
  auto elapsed = [start] { return std::llabs(platform::WallClockMilliseconds() - start); };
  while (elapsed() < static_cast<int64_t>(timeoutMs)) {
    uint32_t error = 0;
    Handle = transport.Open(PipePath, &error);
    if (Handle) {
      Connected = true;
      return;
    }
    // Only a missing pipe or a busy one is worth waiting for; any other open error ends the
    // attempt with that code.
    if (error != platform::kErrorFileNotFound && error != platform::kErrorPipeBusy) {
      Fail(kCreateFileFailed, error);
      return;
    }
    // Waits at most what is left of the budget; e.g. timeoutMs 5000 with 4200 ms gone gives 800,
    // and a budget already spent gives 0.
    int64_t remaining = std::max<int64_t>(0, static_cast<int64_t>(timeoutMs) - elapsed());
    if (!transport.Wait(PipePath, static_cast<uint32_t>(remaining), &error)) {
      Fail(kWaitFailed, error);
      return;
    }
  }
  // Reached when time ran out before the pipe opened, also at once when timeoutMs is 0.
  Fail(kTimeout, platform::kErrorWaitTimeout);
}

void TIPCClient::Disconnect() {
  if (!Handle) return;
  // The end marker is eight 0xFF bytes; its write result is not checked, since the handle is
  // dropped either way.
  unsigned char marker[8];
  std::fill(std::begin(marker), std::end(marker), 0xFF);
  size_t written = 0;
  uint32_t error = 0;
  Handle->Write(marker, sizeof marker, &written, &error);
  Handle.reset();
  Connected = false;
}

bool TIPCClient::WriteAll(const void* data, size_t size, const char* step) {
  size_t written = 0;
  uint32_t error = 0;
  if (!Handle->Write(data, size, &written, &error)) return Fail(step, error);
  // A short write counts as a failure with kErrorNoData, so callers never have to resume a partial
  // write.
  if (written != size) return Fail(step, platform::kErrorNoData);
  return true;
}

// Reads until the field is complete. A read of 0 bytes means the service is gone: counted
// as a failed read, or a closed pipe would spin this loop forever.
bool TIPCClient::ReadAll(void* buffer, size_t size, const char* step, size_t* arrived) {
  unsigned char* p = static_cast<unsigned char*>(buffer);
  size_t done = 0;
  bool ok = true;
  while (ok && done < size) {
    size_t n = 0;
    uint32_t error = 0;
    // kErrorMoreData means the pipe message held more than was asked for; the bytes that did
    // arrive are kept and the loop asks for the rest.
    if (!Handle->Read(p + done, size - done, &n, &error) && error != platform::kErrorMoreData)
      ok = Fail(step, error);
    else if (n == 0)
      ok = Fail(step, platform::kErrorBrokenPipe);
    else
      done += std::min(n, size - done);
  }
  if (arrived) *arrived = done;
  return ok;
}

// Reads a run of `length` bytes chunk by chunk, handing each to `take`, also the part of a chunk
// that came before a failure. Nothing is allocated before bytes are due.
bool TIPCClient::ReadRun(int64_t length, const char* step,
                         const std::function<void(const unsigned char*, size_t)>& take) {
  // A zero or negative length reads nothing and allocates nothing.
  if (length <= 0) return true;
  // Never more than is still missing: what follows the answer is not ours to take.
  const size_t capacity = static_cast<size_t>(std::min<int64_t>(kChunkSize, length));
  // One buffer serves the whole run: kChunkSize bytes, or the run's length when that is shorter,
  // e.g. 10 bytes for a 10-byte ID.
  auto chunk = std::make_unique_for_overwrite<unsigned char[]>(capacity);
  for (int64_t total = 0; total < length;) {
    const size_t want = static_cast<size_t>(std::min<int64_t>(kChunkSize, length - total));
    size_t n = 0;
    const bool ok = ReadAll(chunk.get(), want, step, &n);
    // The partial count is passed on before ok is checked, so the receiver keeps the bytes that
    // came before a broken read.
    take(chunk.get(), n);
    if (!ok) return false;
    total += static_cast<int64_t>(n);
  }
  return true;
}

// The answer is untrusted: a length that cannot be true ends the read, and nothing is
// allocated before the bytes have actually arrived.
bool TIPCClient::ReadLength(const char* step, int64_t& length) {
  unsigned char field[8];
  if (!ReadAll(field, 8, step)) return false;
  length = GetLE64(field);
  // Negative lengths and lengths above kMaxRunSize are refused before ReadRun sees them, so a
  // corrupt field cannot make the client wait for or store more than a run may hold.
  if (length >= 0 && length <= TStreamStorage::kMaxRunSize) return true;
  return Fail(step, kErrorInvalidData);
}

bool TIPCClient::SendRequest(const std::string& id, TRunSource& run) {
  // The size goes out before any data, so the run must know it up front.
  const int64_t size = run.Size();
  // ID length and ID in one write.
  std::string head(8, '\0');
  PutLE64(reinterpret_cast<unsigned char*>(head.data()), static_cast<int64_t>(id.size()));
  head += id;
  if (!WriteAll(head.data(), head.size(), kWriteId)) return false;
  unsigned char field[8];
  PutLE64(field, size);
  if (!WriteAll(field, 8, kWriteSize)) return false;
  // Every chunk but the last is kChunkSize bytes.
  for (int64_t at = 0; at < size;) {
    const std::string_view chunk = run.Next(kChunkSize);
    // An empty chunk ends the sending even when fewer bytes than announced went out, so a short
    // run cannot loop forever.
    if (chunk.empty()) break;
    if (!WriteAll(chunk.data(), chunk.size(), kWriteChunk)) return false;
    at += static_cast<int64_t>(chunk.size());
  }
  return true;
}

// A cut answer keeps the data that did arrive; its ID is set only when it came whole.
bool TIPCClient::ReceiveAnswer(const MessageRef& answer) {
  int64_t idLength = 0;
  if (!ReadLength(kReadIdLength, idLength)) return false;
  // An ID length of 0 leaves the answer's ID untouched.
  if (idLength > 0) {
    std::string answerId;
    auto take = [&](const unsigned char* bytes, size_t n) {
      answerId.append(reinterpret_cast<const char*>(bytes), n);
    };
    if (!ReadRun(idLength, kReadId, take)) return false;
    // Reached only after ReadRun returned true, so the ID is set only when all of its bytes came.
    answer->SetID(answerId);
  }
  int64_t dataLength = 0;
  if (!ReadLength(kReadSize, dataLength)) return false;
  TStreamStorage& received = answer->GetData();
  // Data is appended chunk by chunk as it arrives, so a broken read still leaves the received part
  // in the answer.
  if (!ReadRun(dataLength, kReadData,
               [&](const unsigned char* bytes, size_t n) { received.Append(bytes, n); }))
    return false;
  // Rewinds so the caller reads the answer from its first byte; a failed read skips this and
  // leaves the position at the end.
  received.SetPosition(0);
  return true;
}

void TIPCClient::Transfer(const MessageRef& request, MessageRef& answer) {
  std::string id;
  request->GetID(id);
  // Wrapping the request's storage rewinds it to position 0, so all of the stored data is sent.
  TStorageRun run(request->GetData());
  Transfer(id, run, answer);
}

void TIPCClient::Transfer(const std::string& id, TRunSource& run, MessageRef& answer) {
  // Clears the previous outcome first; answer stays null when the request could not be written,
  // which tells a send failure apart from a read failure.
  Answered = false;
  ErrorCode = 0;
  answer = nullptr;
  if (!SendRequest(id, run)) return;
  // A fresh message takes the answer even when reading breaks off, so partial data stays reachable
  // through answer.
  answer = NewMessage();
  Answered = ReceiveAnswer(answer);
}

void TIPCClient::Converse(uint32_t timeoutMs, MessageRef& answer,
                          const std::function<void()>& transfer) {
  // answer is cleared here too, so a failed Connect leaves it null, with Connected false and the
  // error from Connect.
  answer = nullptr;
  Answered = false;
  Connect(timeoutMs);
  if (Connected) {
    try {
      // Runs only on an open pipe; an exception still closes the pipe before it propagates.
      transfer();
    } catch (...) {
      Disconnect();
      throw;
    }
  }
  // Does nothing when Connect failed, since Handle is then empty.
  Disconnect();
}

void TIPCClient::Exchange(const MessageRef& request, uint32_t timeoutMs, MessageRef& answer) {
  Converse(timeoutMs, answer, [&] { Transfer(request, answer); });
}

void TIPCClient::Exchange(const std::string& id, TRunSource& run, uint32_t timeoutMs,
                          MessageRef& answer) {
  Converse(timeoutMs, answer, [&] { Transfer(id, run, answer); });
}

}  // namespace exchange
