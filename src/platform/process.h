// The process itself (arguments, environment, standard streams) and, for tools and tests,
// child processes and file locks held as another process would.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The process arguments as the ANSI texts the program was started with; [0] is the program.
std::vector<std::string> ProcessArguments();
// Tools and tests: set the binary mode of standard input and output (Windows only).
void SetBinaryStdio();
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

// Holds a file open (and locked) as another process would; released by destruction.
class FileHold {
 public:
  // exclusive: no sharing at all; otherwise others are denied write only.
  FileHold(const std::string& path, bool exclusive);
  ~FileHold();
  FileHold(const FileHold&) = delete;
  FileHold& operator=(const FileHold&) = delete;
  bool ok() const { return ok_; }

 private:
  intptr_t handle_ = -1;
  bool ok_ = false;
};

}  // namespace platform
