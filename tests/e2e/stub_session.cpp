/*
 * Runs the stub exchange service as a child process for one end-to-end test, then turns what it
 * printed and saved into a Received record. The constructor builds a pipe name and the stub's
 * command line. Finish sends the closing request, collects the process output, and reads the saved
 * OUTDATA files in order. The destructor runs Finish if the test never called it.
 */
#include "stub_session.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "exchange/exchange_calls.h"
#include "platform/process.h"
#include "support/support.h"
#include "testing/stub_process.h"
#include "testing/test_files.h"

namespace e2e {
namespace fs = std::filesystem;

namespace {
std::atomic<int> g_counter{0};
}  // namespace

std::string Fixture(const std::string& name) { return ProgramPath(testing_support::FixturePath(name)); }

StubSession::StubSession(const std::vector<std::string>& settings, int requests)
    : StubSession(StubSetup{settings, requests, {}, 30, true}) {}

StubSession::StubSession(const StubSetup& setup) : endRequest_(setup.endRequest) {
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  // The clock count alone could repeat across quick sessions, so the process-wide counter keeps
  // every pipe name within one process distinct.
  pipe_ = "gaeb-e2e-" + std::to_string(now % 1000000007) + "-" + std::to_string(++g_counter);
  saveDir_ = save_.path();
  std::vector<std::string> args{"--pipe", pipe_, "--save-dir", saveDir_, "--max-seconds",
                                std::to_string(setup.maxSeconds)};
  if (setup.requests >= 0) {
    // The stub's count includes the closing E2E-END request when one will be sent, so a setup of 2
    // requests passes 3. A negative count leaves the option out.
    args.insert(args.end(), {"--requests", std::to_string(setup.requests + (endRequest_ ? 1 : 0))});
  }
  for (const std::string& s : setup.settings) {
    args.push_back("--setting");
    args.push_back(s);
  }
  args.insert(args.end(), setup.faults.begin(), setup.faults.end());
  stub_ = std::make_unique<testing_support::StubProcess>(GAEB_STUB, args, pipe_);
  listening_ = stub_->listening();
}

StubSession::~StubSession() {
  if (!finished_) Finish();
}

Received StubSession::Finish() {
  Received r;
  if (!finished_) {
    finished_ = true;
    std::string value;
    // Only a listening stub gets the closing request, and its answer is ignored. Setting finished_
    // first keeps the destructor from sending it again.
    if (listening_ && endRequest_) exchange::ReadIPCValueSync("E2E-END", false, "", value);
  }
  const platform::ProcessResult& result = stub_->Finish();
  r.stubOutput = result.out;
  r.stubErrors = result.err;
  std::istringstream errors(result.err);
  for (std::string line; std::getline(errors, line);) {
    if (line.rfind("refused connection", 0) == 0) ++r.refused;
  }
  std::istringstream lines(result.out);
  for (std::string line; std::getline(lines, line);) {
    const size_t c = line.find("command=");
    if (line.rfind("request", 0) != 0 || c == std::string::npos) continue;
    // The command runs from after "command=" to the next space, so "request command=TAXH x" yields
    // "TAXH". With no space after it, the command runs to the line's end.
    std::string command = line.substr(c + 8, line.find(' ', c) - c - 8);
    if (command != "E2E-END") r.commands.push_back(command);
  }
  std::vector<std::string> saved;
  for (const auto& entry : fs::directory_iterator(saveDir_)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > 12 && name.substr(name.size() - 12) == "-OUTDATA.txt")
      saved.push_back(entry.path().string());
  }
  // The stub numbers its files in the order of the requests.
  std::sort(saved.begin(), saved.end());
  for (const std::string& path : saved) r.outdataAll.push_back(ReadBytes(path));
  if (!saved.empty()) r.outdata = r.outdataAll.back();
  return r;
}

}  // namespace e2e
