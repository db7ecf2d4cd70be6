// Client side of one request/answer conversation with the local exchange service over a named
// pipe. It never raises: it records the failed step's text and Windows error code, and whether
// a complete answer arrived.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "exchange/message_data.h"
#include "exchange/run_source.h"
#include "platform/pipes.h"

namespace exchange {

class TIPCClient {
 public:
  static constexpr size_t kChunkSize = 65536;

  TIPCClient();
  ~TIPCClient();
  TIPCClient(const TIPCClient&) = delete;
  TIPCClient& operator=(const TIPCClient&) = delete;

  // PipePath = \\<ComputerName>\pipe\<name>.
  void SelectServer(const std::string& name);
  void Connect(uint32_t timeoutMs);
  // Writes the end marker and closes the pipe.
  void Disconnect();
  void Transfer(const MessageRef& request, MessageRef& answer);
  // A request given as its ID and its data run, which may be made while it is sent.
  void Transfer(const std::string& id, TRunSource& run, MessageRef& answer);
  // Connect, Transfer, Disconnect. Answer is none when no request went out, present but
  // incomplete when reading broke off, and complete exactly when Answered is true.
  void Exchange(const MessageRef& request, uint32_t timeoutMs, MessageRef& answer);
  void Exchange(const std::string& id, TRunSource& run, uint32_t timeoutMs, MessageRef& answer);

  std::string PipePath;
  std::string ErrorDesc;
  uint32_t ErrorCode = 0;
  std::string ServerName;
  std::unique_ptr<platform::PipeConnection> Handle;
  bool Connected = false;
  bool Answered = false;
  std::string ComputerName;

 private:
  bool WriteAll(const void* data, size_t size, const char* step);
  // `arrived`, when given, receives the bytes that came, also when the read failed.
  bool ReadAll(void* buffer, size_t size, const char* step, size_t* arrived = nullptr);
  bool ReadRun(int64_t length, const char* step,
               const std::function<void(const unsigned char*, size_t)>& take);
  bool ReadLength(const char* step, int64_t& length);
  bool SendRequest(const std::string& id, TRunSource& run);
  bool ReceiveAnswer(const MessageRef& answer);
  bool Fail(const char* step, uint32_t code);
  void Converse(uint32_t timeoutMs, MessageRef& answer, const std::function<void()>& transfer);
};

}  // namespace exchange
