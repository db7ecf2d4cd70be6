// The three calls to the host's exchange service. Each finds the pipe name in the
// service-location file, sends one request and tries up to three times, 50 ms apart.
// All texts are 8-bit ANSI strings.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace exchange {

void ReadIPCValueSync(const std::string& command, bool raiseOnError, const std::string& data,
                      std::string& value);
// No program waits for the reply today, the parser writes asynchronously; it stays for a parser
// whose Async is false, the one way to learn the service's reply.
void WriteIPCValueSync(const std::string& data, int32_t index, bool raiseOnError,
                       const std::string& command, std::string& reply);
bool WriteIPCValueASync(const std::string& data, int32_t index, bool raiseOnError,
                        const std::string& command);

// The outcome of one read attempt.
struct TIPCResult {
  std::string ErrorDesc;
  std::string ComputerName;
  std::string ServerName;
  bool Answered = false;
  uint32_t ErrorCode = 0;  // the Windows error of the failed step
};

// What became of one service call, for the support log of a run.
struct TServiceCall {
  std::string Command;     // the setting's name, or the write's command
  std::string ServerName;  // the pipe name from the service-location file; empty when none
  int Attempts = 0;
  bool Answered = false;
  uint32_t ErrorCode = 0;  // of the last attempt that failed
};

// While `calls` is set, every service call appends what became of it; nullptr ends that.
void RecordServiceCalls(std::vector<TServiceCall>* calls);

class TIPCClientException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One attempt of ReadIPCValueSync.
void RequestIPCValue(const std::string& command, const std::string& serverName, TIPCResult& result,
                     const std::string& data, std::string& value);
// The first line of the service-location file, blanks kept; empty when there is none.
void ReadExchangeServiceName(std::string& name);

constexpr uint32_t kServiceTimeoutMs = 5000;
constexpr uint32_t kRetryPauseMs = 50;
constexpr int kAttempts = 3;
extern const char kServiceLocationFile[];  // "ZVX-EXCHANGELOCALSERVICE.TXT"

}  // namespace exchange
