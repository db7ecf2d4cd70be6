// The server side of a named pipe, which only the stand-in exchange service needs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/pipes.h"

namespace platform {

// Server side of a named pipe (the stand-in exchange service).
class PipeServer {
 public:
  virtual ~PipeServer() = default;
  // Waits for the next client; null when the server failed (*error set).
  virtual std::unique_ptr<PipeConnection> Accept(uint32_t* error) = 0;
  // Waits up to timeoutMs for a client; null with *error = 258 on time-out.
  virtual std::unique_ptr<PipeConnection> AcceptFor(uint32_t timeoutMs, uint32_t* error) = 0;
};
// Creates the pipe \\.\pipe\NAME for `name`. Null and *error on failure. A busy server keeps
// every instance taken for its whole life: clients find the pipe busy (231) and their waits
// run out; it never accepts anyone.
std::unique_ptr<PipeServer> CreatePipeServer(const std::string& name, uint32_t* error,
                                             bool busy = false);

}  // namespace platform
