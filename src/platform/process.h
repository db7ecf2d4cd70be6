// The process itself (arguments, environment, standard streams) and, for tools and tests,
// child processes.
#pragma once

#include <csignal>
#include <string>
#include <vector>

namespace platform {

// The process arguments as the ANSI texts the program was started with; [0] is the program.
std::vector<std::string> ProcessArguments();
// Tools and tests: set the binary mode of standard input and output (Windows only).
void SetBinaryStdio();
// Tools: a request to stop (Ctrl+C, SIGINT, SIGTERM, SIGHUP; on Windows also Ctrl+Break and
// closing the console window) sets *flag instead of ending the process at once. Windows ends a
// process whose console is closed as soon as the handler returns: the handler waits (at most
// a few seconds) for StopRequestHandled(), so the program can clean up first.
void CatchStopRequests(volatile std::sig_atomic_t* flag);
void StopRequestHandled();
// Environment variable, empty when not set.
std::string GetEnv(const std::string& name);

struct ProcessResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};
// Runs a program with arguments, feeding `input` on stdin and collecting both outputs.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& input = {});

}  // namespace platform
