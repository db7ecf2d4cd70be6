// gaeb-exchange-stub: a stand-in for the host's exchange service, for tests and scripts.
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>

#include "console_stream.h"
#include "gaeb_version.h"
#include "platform/console.h"
#include "platform/process.h"
#include "stub_server.h"

namespace {

// Printed as is for --help, -h or /?. The backslashes of the pipe path are doubled for C++, so the
// text shows \\.\pipe\NAME.
const char kHelp[] =
    "Usage: gaeb-exchange-stub --pipe NAME [options]\n"
    "A stand-in for the host's exchange service. Serves the pipe \\\\.\\pipe\\NAME, one request\n"
    "and one answer per connection, and prints one line per request:\n"
    "  request N: command=C index=I sync=S data=CHARS run=BYTES end=ok|missing|bad|none\n"
    "\n"
    "  --pipe NAME            the pipe to serve (required)\n"
    "  --setting NAME=VALUE   answer the command NAME with DATA VALUE (repeatable); any other\n"
    "                         command gets an answer without DATA\n"
    "  --save-dir DIR         write each request as DIR/NNN.bin (the raw frame as received) and,\n"
    "                         when it holds DATA, DIR/NNN-COMMAND.txt (DATA as ANSI bytes)\n"
    "  --requests N           stop after N requests\n"
    "  --max-seconds S        stop after S seconds\n"
    "  --refuse-first N       close the first N connections at once\n"
    "  --drop-after-request   close right after reading each request, without an answer\n"
    "  --delay-ms N           wait N ms before each answer\n"
    "  --busy                 keep every pipe instance taken: clients find the pipe busy\n"
    "  --table                show the parts of a received import document as a table\n"
    "  --no-location-file     do not write the service-location file\n"
    "  --answer-hex HEX       send these bytes instead of an answer, then close (hostile)\n"
    "  --chunk-bytes N        send each answer in pieces of N bytes\n"
    "  --help, /?             this text\n"
    "  --version              the version of this program\n"
    "\n"
    "Once it listens, it writes the pipe name to ZVX-EXCHANGELOCALSERVICE.TXT in the\n"
    "temporary folder's ZVTempDir and says so on standard error. It stops after N requests,\n"
    "after S seconds, on Ctrl+C or a signal, or when its console window is closed; then it\n"
    "removes its pipe and its location file, or gives back the location file it replaced.\n"
    "Exit status 0 when it served what it was asked to, 1 otherwise.\n";

// Handed to platform::CatchStopRequests and passed on to StubServer::Run, whose loop reads it
// before each accept; any nonzero value ends serving. volatile sig_atomic_t is the type a signal
// handler may write and the loop may then read.
volatile std::sig_atomic_t g_stop = 0;

// Every bad or missing option returns through here. The process then exits with 2, which stays
// apart from the 0 and 1 that StubServer::Run gives.
int Usage(const std::string& why) {
  std::cerr << "gaeb-exchange-stub: " << why << "\n(see --help)\n";
  return 2;
}

// Accepts only a whole decimal number of zero or more. "12" sets 12; "12x" fails because end stops
// at 'x'; "-3" fails as negative; empty text fails before strtoll is called. value is left
// untouched whenever the result is false.
bool ParseCount(const std::string& text, int64_t& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  long long v = std::strtoll(text.c_str(), &end, 10);
  if (*end != '\0' || v < 0) return false;
  value = v;
  return true;
}

// Spaces and colons are dropped first, so "0a:FF" and "0A FF" both give the two bytes 0x0A 0xFF.
// An odd count of digits, or any other character, makes it fail.
bool ParseHex(const std::string& text, std::string& bytes) {
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string clean;
  for (char c : text) {
    if (c != ' ' && c != ':') clean.push_back(c);
  }
  if (clean.size() % 2) return false;
  bytes.clear();
  for (size_t i = 0; i < clean.size(); i += 2) {
    int hi = digit(clean[i]), lo = digit(clean[i + 1]);
    if (hi < 0 || lo < 0) return false;
    // The high digit comes first: "F","F" gives 15*16+15 = 255, stored as a char.
    bytes.push_back(static_cast<char>(hi * 16 + lo));
  }
  return true;
}

}  // namespace

int main() {
  // Both objects live for all of main and are not referred to again, so only their construction
  // and destruction have any effect.
  stub::ConsoleStream console(std::cout, platform::StdStream::Output);
  stub::ConsoleStream consoleErrors(std::cerr, platform::StdStream::Error);
  std::vector<std::string> args = platform::ProcessArguments();
  stub::StubOptions options;
  // The loop starts at 1 to skip the program's own name in args[0].
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the following argument as this option's value and advances i past it, so the loop does
    // not read it again as an option. It returns false when the option is the last argument, as in
    // a bare "--pipe".
    auto next = [&](std::string& value) {
      if (i + 1 >= args.size()) return false;
      value = args[++i];
      return true;
    };
    std::string v;
    int64_t n = 0;
    // Help and version end the program at once with 0. Options after them are never checked, but
    // any bad option before them has already returned 2.
    if (a == "--help" || a == "-h" || a == "/?") {
      std::cout << kHelp;
      return 0;
    } else if (a == "--version") {
      std::cout << "gaeb-exchange-stub " GAEB_VERSION "\n";
      return 0;
    } else if (a == "--pipe") {
      if (!next(options.pipe)) return Usage("--pipe needs a name");
    } else if (a == "--setting") {
      size_t eq;
      // Splits at the first '=', so the value may itself hold '=': "A=b=c" answers command A with
      // "b=c". Giving the same name twice keeps the last value.
      if (!next(v) || (eq = v.find('=')) == std::string::npos) return Usage("--setting needs NAME=VALUE");
      options.settings[v.substr(0, eq)] = v.substr(eq + 1);
    } else if (a == "--save-dir") {
      if (!next(options.saveDir)) return Usage("--save-dir needs a folder");
    } else if (a == "--requests") {
      if (!next(v) || !ParseCount(v, n)) return Usage("--requests needs a count");
      options.requests = n;
    } else if (a == "--max-seconds") {
      char* end = nullptr;
      // The comma expression stores the parsed number first and then rejects trailing text: "1.5"
      // passes, "1.5s" fails. Negative input is refused, so the default -1 stays the only "no
      // limit".
      if (!next(v) || (options.maxSeconds = std::strtod(v.c_str(), &end), *end != '\0') ||
          options.maxSeconds < 0) {
        return Usage("--max-seconds needs a number of seconds");
      }
    } else if (a == "--refuse-first") {
      if (!next(v) || !ParseCount(v, n)) return Usage("--refuse-first needs a count");
      options.refuseFirst = static_cast<int>(n);
    } else if (a == "--drop-after-request") {
      options.dropAfterRequest = true;
    } else if (a == "--delay-ms") {
      if (!next(v) || !ParseCount(v, n)) return Usage("--delay-ms needs milliseconds");
      options.delayMs = static_cast<uint32_t>(n);
    } else if (a == "--busy") {
      options.busy = true;
    } else if (a == "--table") {
      options.table = true;
    } else if (a == "--no-location-file") {
      options.locationFile = false;
    } else if (a == "--answer-hex") {
      std::string bytes;
      if (!next(v) || !ParseHex(v, bytes)) return Usage("--answer-hex needs hex bytes");
      options.answerBytes = bytes;
    } else if (a == "--chunk-bytes") {
      // Zero is refused here because chunkBytes 0 already means "one write" to the server.
      if (!next(v) || !ParseCount(v, n) || n == 0) return Usage("--chunk-bytes needs a size");
      options.chunkBytes = static_cast<size_t>(n);
    } else {
      return Usage("unknown option " + a);
    }
  }
  // The pipe is checked only after the loop, so --pipe may appear anywhere among the options.
  if (options.pipe.empty()) return Usage("--pipe is required");
  // Stop requests are registered before the server is built, so g_stop can already be set while
  // Run creates the pipe and the location file.
  platform::CatchStopRequests(&g_stop);
  stub::StubServer server(options, std::cout, std::cerr);
  // Run gives 0 or 1, following the exit statuses listed in the help text.
  const int status = server.Run(&g_stop);
  platform::StopRequestHandled();
  return status;
}
