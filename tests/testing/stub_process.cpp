/*
 * Runs the stub program on its own thread. The constructor then polls the service-location file
 * until its first line names the expected pipe. Finish joins that thread once, and the destructor
 * calls it, so the thread is joined before the object goes.
 */
#include "testing/stub_process.h"

#include <chrono>

#include "exchange/exchange_calls.h"
#include "platform/files.h"
#include "platform/process.h"
#include "support/support.h"

namespace testing_support {

std::string ProgramPath(const std::string& path) {
  std::string p = path;
  // This applies only where the delimiter is a backslash and the path starts with '/': "/b/stub"
  // becomes "Z:\b\stub".
  if (platform::PathDelimiter() == '\\' && !p.empty() && p[0] == '/') {
    for (char& c : p)
      if (c == '/') c = '\\';
    p = "Z:" + p;
  }
  return p;
}

std::string ServiceLocationFile() {
  return support::TempSubFolder("") + exchange::kServiceLocationFile;
}

StubProcess::StubProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& pipe) {
  thread_ = std::thread([this, program, args] {
    result_ = platform::RunProcess(ProgramPath(program), args);
    ended_ = true;
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Polls every 10 ms; ended_ ends the wait early when the stub exits without ever naming the
  // pipe.
  while (!listening_ && !ended_ && std::chrono::steady_clock::now() < deadline) {
    std::vector<std::string> lines;
    try {
      support::LoadLinesWithRetry(lines, ServiceLocationFile());
    } catch (const support::EInOutError&) {
      // held while the stub writes it: look again
    }
    listening_ = !lines.empty() && lines[0] == pipe;
    if (!listening_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

StubProcess::~StubProcess() { Finish(); }

const platform::ProcessResult& StubProcess::Finish() {
  if (!finished_) {
    finished_ = true;
    thread_.join();
  }
  return result_;
}

}  // namespace testing_support
