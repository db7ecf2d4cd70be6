// The stand-in exchange service as a real process beside a test or benchmark.
#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.h"

namespace testing_support {

// A program path as the running platform wants it: under Wine the build tree's Unix paths are
// seen on drive Z:.
std::string ProgramPath(const std::string& path);
// The service-location file the stub writes and the clients read.
std::string ServiceLocationFile();

// Starts the stub (`program` with `args`, which name `pipe`) in the background and waits until
// its location file names the pipe, or the stub ended, or ten seconds passed.
class StubProcess {
 public:
  StubProcess(const std::string& program, const std::vector<std::string>& args,
              const std::string& pipe);
  ~StubProcess();
  StubProcess(const StubProcess&) = delete;
  StubProcess& operator=(const StubProcess&) = delete;

  bool listening() const { return listening_; }
  // Waits for the stub to end and gives what it wrote and its exit code.
  const platform::ProcessResult& Finish();

 private:
  std::thread thread_;
  std::atomic<bool> ended_{false};
  platform::ProcessResult result_;
  bool finished_ = false;
  bool listening_ = false;
};

}  // namespace testing_support
