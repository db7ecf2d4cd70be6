// The exchange service in-process, behind the client's pipe transport: it reads each request,
// answers settings by name from a table, and records what it was sent. Each connection can be
// scripted (raw bytes, piece size, faults), each open and wait can fail, so a test (or a fuzzer)
// can feed the client any bytes and any failure without a real service.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/codepages.h"
#include "platform/errors.h"
#include "platform/pipes.h"
#include "platform/test_hooks.h"
#include "testing/wire.h"

namespace testing_support {

// One connection as the service saw it.
struct Request {
  std::string wire;                                 // the request's bytes
  std::vector<std::string> writes;                  // each Write call's bytes, the end marker too
  std::vector<size_t> readAsks;                     // the size each Read asked for
  std::map<std::u16string, std::u16string> values;  // the request's string entries
  size_t answerLeft = 0;                            // answer bytes never read
  bool endMarker = false;                           // the client's 8 bytes FF after the answer
  bool closed = false;                              // the client closed its end
  std::string Wire() const {  // every byte written, in order
    std::string all;
    for (const auto& w : writes) all += w;
    return all;
  }
  std::string command() const { return Narrow(u"COMMAND"); }
  std::string data() const { return Narrow(u"DATA"); }
  // The entry in the system ANSI code page, as the client's caller would see it.
  std::string Narrow(const std::u16string& key) const {
    auto it = values.find(key);
    return it == values.end() ? std::string() : platform::WideToAnsi(it->second);
  }
  std::u16string Wide(const std::u16string& key) const {
    auto it = values.find(key);
    return it == values.end() ? std::u16string() : it->second;
  }
};

// What one connection does.
struct Script {
  std::optional<std::string> raw;  // these bytes instead of an answer from the settings table
  bool closeBeforeAnswer = false;  // the service leaves without answering
  size_t piece = 0;                // largest piece per read; 0: as much as asked
  bool moreData = false;           // every read reports 234 yet delivers its bytes
  bool zeroReadAtEnd = false;      // a successful read of 0 bytes once the answer is used up
  int failWrite = -1;              // the n-th write (0-based) fails with 232
  uint32_t answerAfterMs = 0;      // the answer comes this long after the request, by the clock
};

class FakeHost : public platform::PipeTransport {
 public:
  FakeHost() { platform::SetPipeTransport(this); }
  ~FakeHost() override { platform::SetPipeTransport(nullptr); }
  FakeHost(const FakeHost&) = delete;
  FakeHost& operator=(const FakeHost&) = delete;

  std::map<std::string, std::string> settings;  // command -> DATA of the answer (ANSI bytes)
  std::deque<uint32_t> openResults;             // each open takes the next: 0 connects
  std::deque<Script> scripts;                   // one per connection; empty: a normal answer
  bool busy = false;  // every instance taken: opens fail with 231, waits run out (121)
  // What a wait ends with (0: the pipe is free); a service that is gone stays gone.
  uint32_t waitError = platform::kErrorFileNotFound;
  uint32_t waitSleepMs = 0;                     // every wait takes this long, by the clock
  std::vector<std::string> opened;              // the path of every open
  std::vector<uint32_t> waitTimeouts;           // the time-out of every wait
  std::deque<Request> requests;                 // one per connection, in order
  int opens = 0, waits = 0;
  size_t answerBytesLeft = 0;                   // bytes of the last answer never read

  class Connection : public platform::PipeConnection {
   public:
    Connection(FakeHost& host, Script script)
        : host_(host), script_(std::move(script)), request_(host.requests.emplace_back()) {
      if (script_.raw) request_.answerLeft = script_.raw->size();
    }
    ~Connection() override { request_.closed = true; }
    bool Write(const void* data, size_t size, size_t* written, uint32_t* error) override {
      if (static_cast<int>(request_.writes.size()) == script_.failWrite) {
        request_.writes.emplace_back();
        *written = 0;
        *error = platform::kErrorNoData;
        return false;
      }
      const std::string bytes(static_cast<const char*>(data), size);
      request_.writes.push_back(bytes);
      if (answered_) {
        request_.endMarker = bytes == std::string(8, '\xFF');
      } else {
        request_.wire += bytes;
      }
      *written = size;
      return true;
    }
    bool Read(void* buffer, size_t size, size_t* read, uint32_t* error) override {
      request_.readAsks.push_back(size);
      if (!answered_) Answer();
      *read = 0;
      if (pending_.empty()) {
        if (script_.zeroReadAtEnd) return true;
        *error = platform::kErrorBrokenPipe;
        return false;
      }
      size_t n = std::min(size, pending_.size());
      if (script_.piece) n = std::min(n, script_.piece);
      std::memcpy(buffer, pending_.data(), n);
      pending_.erase(0, n);
      request_.answerLeft = host_.answerBytesLeft = pending_.size();
      *read = n;
      if (script_.moreData) {
        *error = platform::kErrorMoreData;
        return false;
      }
      return true;
    }

   private:
    void Answer() {
      answered_ = true;
      if (script_.answerAfterMs) platform::Sleep(script_.answerAfterMs);
      const std::string& w = request_.wire;
      if (w.size() >= 16) {
        size_t idLength = static_cast<size_t>(ReadLE(w, 0, 8));
        if (idLength <= w.size() - 16) {
          size_t d = static_cast<size_t>(ReadLE(w, 8 + idLength, 8));
          size_t at = 16 + idLength;
          if (d <= w.size() - at) request_.values = DecodeRun(w.substr(at, d));
        }
      }
      if (script_.closeBeforeAnswer) return;
      if (script_.raw) {
        pending_ = *script_.raw;
      } else {
        std::string run;
        auto it = host_.settings.find(request_.command());
        if (it != host_.settings.end()) {
          run = StringEntry(u"DATA", platform::AnsiToWide(it->second));
        }
        pending_ = Frame("", run);
      }
      request_.answerLeft = host_.answerBytesLeft = pending_.size();
    }

    FakeHost& host_;
    Script script_;
    Request& request_;
    bool answered_ = false;
    std::string pending_;
  };

  std::unique_ptr<platform::PipeConnection> Open(const std::string& path, uint32_t* error) override {
    ++opens;
    opened.push_back(path);
    if (busy) {
      *error = platform::kErrorPipeBusy;
      return nullptr;
    }
    uint32_t result = 0;
    if (!openResults.empty()) {
      result = openResults.front();
      openResults.pop_front();
    }
    if (result != 0) {
      *error = result;
      return nullptr;
    }
    Script script;
    if (!scripts.empty()) {
      script = scripts.front();
      scripts.pop_front();
    }
    return std::make_unique<Connection>(*this, script);
  }
  bool Wait(const std::string&, uint32_t timeoutMs, uint32_t* error) override {
    ++waits;
    waitTimeouts.push_back(timeoutMs);
    if (busy) {
      platform::Sleep(timeoutMs);  // the wait runs out on whatever clock is installed
      *error = platform::kErrorSemTimeout;
      return false;
    }
    if (waitSleepMs) platform::Sleep(waitSleepMs);
    if (waitError) {
      *error = waitError;
      return false;
    }
    return true;
  }

  // The DATA of every OUTDATA request, in order.
  std::vector<std::string> Outdata() const {
    std::vector<std::string> out;
    for (const auto& r : requests) {
      if (r.command() == "OUTDATA") out.push_back(r.data());
    }
    return out;
  }
};

}  // namespace testing_support
