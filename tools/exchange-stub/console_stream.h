// A standard stream of the stub that, on a console, goes through the console's own text API
// (platform/console.h); redirected, the stream is left as it is, bytes and all.
#pragma once

#include <ostream>
#include <streambuf>
#include <string>

#include "platform/console.h"

namespace stub {

class ConsoleStream : public std::streambuf {
 public:
  ConsoleStream(std::ostream& stream, platform::StdStream which) : stream_(stream), which_(which) {
    if (platform::IsConsole(which)) previous_ = stream_.rdbuf(this);
  }
  ~ConsoleStream() override {
    if (!previous_) return;
    sync();
    stream_.rdbuf(previous_);
  }
  ConsoleStream(const ConsoleStream&) = delete;
  ConsoleStream& operator=(const ConsoleStream&) = delete;

 protected:
  int_type overflow(int_type c) override {
    if (c != traits_type::eof()) pending_.push_back(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    pending_.append(s, static_cast<size_t>(n));
    return n;
  }
  int sync() override {
    const bool ok = platform::WriteText(which_, pending_);
    pending_.clear();
    return ok ? 0 : -1;
  }

 private:
  std::ostream& stream_;
  platform::StdStream which_;
  std::streambuf* previous_ = nullptr;
  std::string pending_;
};

}  // namespace stub
