#include "stub_server.h"

#include <cstdio>

#include "json_table.h"
#include "location_file.h"
#include "platform/clock.h"
#include "platform/codepages.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/pipe_server.h"
#include "platform/pipes.h"
#include "stub_frames.h"
#include "support/support.h"

namespace stub {
namespace {

// The width is a minimum: 7 gives "007", and 1234 stays "1234".
std::string Number3(int64_t n) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%03lld", static_cast<long long>(n));
  return buffer;
}

// Any byte outside ASCII letters, digits, '_' and '-' becomes '_': "a.b/c" gives "a_b_c".
std::string FileSafe(const std::string& text) {
  std::string out;
  for (char c : text) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 c == '_' || c == '-';
    out.push_back(plain ? c : '_');
  }
  return out;
}

}  // namespace

StubServer::StubServer(StubOptions options, std::ostream& out, std::ostream& err)
    : options_(std::move(options)), out_(out), err_(err) {}

void StubServer::Save(const Frame& frame, const std::string& command, const std::u16string* data) {
  if (options_.saveDir.empty()) return;
  // Serve has already counted the request, so the first one saves as 001.bin.
  std::string base = support::AddBackslash(options_.saveDir) + Number3(served_);
  // A nonzero result counts as failure. It is reported on standard error and serving goes on.
  if (platform::WriteWholeFileExclusive(base + ".bin", frame.Raw()) != 0) {
    err_ << "cannot write " << base << ".bin\n";
  }
  // Serve passes data only when the request held DATA and --table or --save-dir asked for it.
  if (data) {
    std::string path = base + "-" + FileSafe(command) + ".txt";
    if (platform::WriteWholeFileExclusive(path, platform::WideToAnsi(*data)) != 0) {
      err_ << "cannot write " << path << "\n";
    }
  }
}

// The client waits for the answer: everything else is done once it has gone.
bool StubServer::Serve(platform::PipeConnection& pipe) {
  Frame frame;
  std::string why;
  // A failed read returns before served_ changes, so dropped connections do not count toward
  // --requests.
  if (!ReadFrame(pipe, frame, why)) {
    err_ << "connection dropped: " << why << "\n";
    return false;
  }
  ++served_;
  const Request request = DecodeRequest(frame.Run());

  // "none" remains under --drop-after-request: no answer is sent and no marker is read.
  std::string end = "none";
  if (!options_.dropAfterRequest) {
    if (options_.delayMs) platform::Sleep(options_.delayMs);
    std::string answer;
    // Raw bytes go out exactly as given, with no framing, and the marker is not awaited afterward.
    if (options_.answerBytes) {
      answer = *options_.answerBytes;
    } else {
      // The lookup uses the ANSI command. A command without a setting gets AnswerFrame(nullopt):
      // an empty ID and an empty run.
      auto setting = options_.settings.find(request.command);
      std::optional<std::u16string> data;
      if (setting != options_.settings.end()) data = platform::AnsiToWide(setting->second);
      answer = AnswerFrame(data);
    }
    bool sent = true;
    if (options_.chunkBytes == 0) {
      sent = WriteAll(pipe, answer.data(), answer.size());
    } else {
      // A 20-byte answer with --chunk-bytes 8 goes out as 8, 8 and 4 bytes, with a 1 ms sleep
      // after each piece. The loop stops at the first failed write.
      for (size_t at = 0; sent && at < answer.size(); at += options_.chunkBytes) {
        sent = WriteAll(pipe, answer.data() + at, std::min(options_.chunkBytes, answer.size() - at));
        platform::Sleep(1);
      }
    }
    // A made-up answer may leave the client waiting for more: closing is what ends it.
    if (!sent) {
      end = "unsent";
    } else if (!options_.answerBytes) {
      // Eight 0xFF bytes give "ok" and any other byte gives "bad". A client that closes before
      // sending eight bytes gives "missing".
      unsigned char marker[8];
      if (!ReadExact(pipe, marker, 8)) {
        end = "missing";
      } else {
        end = "ok";
        for (unsigned char b : marker) {
          if (b != 0xFF) end = "bad";
        }
      }
    }
  }
  // The UTF-16 copy is made only when the table or the save needs it.
  std::optional<std::u16string> data;
  if (request.data && (options_.table || !options_.saveDir.empty()))
    data = Utf16FromBytes(*request.data);
  Save(frame, request.command, data ? &*data : nullptr);
  out_ << "request " << served_ << ": command=" << request.command
       << " index=" << (request.index ? std::to_string(*request.index) : std::string("none"))
       << " sync=" << (request.sync ? (*request.sync ? "true" : "false") : "none")
       << " data=" << (request.data ? request.data->size() / 2 : 0) << " run=" << frame.runSize
       << " end=" << end << "\n";
  if (options_.table && data) {
    std::string table = PartsTable(platform::WideToAnsi(*data));
#ifndef _WIN32
    // Widths are counted in ANSI bytes; a POSIX terminal then wants the letters in UTF-8.
    table = support::AnsiToUtf8(table);
#endif
    if (!table.empty()) out_ << table;
  }
  // Flushing after each request lets a script that reads standard output see the line before the
  // next connection arrives.
  out_.flush();
  return true;
}

int StubServer::Run(const volatile std::sig_atomic_t* stop) {
  uint32_t error = 0;
  std::unique_ptr<platform::PipeServer> server =
      platform::CreatePipeServer(options_.pipe, &error, options_.busy);
  if (!server) {
    err_ << "cannot create pipe " << options_.pipe << " (error " << error << ")\n";
    return 1;
  }
  err_ << "gaeb-exchange-stub: serving \\\\.\\pipe\\" << options_.pipe << "\n";
  LocationFile location;
  // The location file is claimed only after the pipe exists, so it never names a pipe that could
  // not be created.
  if (options_.locationFile) {
    const std::string path = support::TempSubFolder("") + "ZVX-EXCHANGELOCALSERVICE.TXT";
    if (uint32_t failed = location.Claim(path, options_.pipe)) {
      err_ << "cannot write " << path << " (error " << failed << ")\n";
      // The server made above is destroyed on return, so nothing is left serving.
      return 1;
    }
    err_ << "gaeb-exchange-stub: wrote " << path;
    if (std::optional<std::string> replaced = location.ReplacedName())
      err_ << " (it named " << *replaced << ": given back when the stub ends)";
    err_ << "\n";
  }
  err_.flush();
  const int status = Loop(*server, stop);
  // Whatever Release returns is printed as the closing message, only when a file was claimed.
  if (options_.locationFile) err_ << "gaeb-exchange-stub: " << location.Release() << "\n";
  err_.flush();
  return status;
}

int StubServer::Loop(platform::PipeServer& server, const volatile std::sig_atomic_t* stop) {
  uint32_t error = 0;
  const int64_t start = platform::WallClockMilliseconds();
  // A negative maxSeconds turns the limit off. 1.5 gives 1500 ms, compared against the time
  // elapsed since the loop began.
  auto timeUp = [&] {
    return options_.maxSeconds >= 0 &&
           platform::WallClockMilliseconds() - start >= static_cast<int64_t>(options_.maxSeconds * 1000);
  };
  while (!(stop && *stop) && !timeUp()) {
    // The count is checked before accepting, so no further connection is taken once N requests
    // were served.
    if (options_.requests >= 0 && served_ >= options_.requests) break;
    // Each wait is bounded to 100 ms, so the stop flag and the time limit are checked at least
    // that often.
    std::unique_ptr<platform::PipeConnection> pipe = server.AcceptFor(100, &error);
    if (!pipe) {
      if (error != platform::kErrorWaitTimeout) {
        err_ << "accept failed (error " << error << ")\n";
        return 1;
      }
      continue;
    }
    // Post-increment: with --refuse-first 2, connections 0 and 1 are refused and printed as 1 and
    // 2. The connection is released when pipe goes out of scope.
    if (connections_++ < options_.refuseFirst) {
      err_ << "refused connection " << connections_ << "\n";
      continue;
    }
    // The result is not needed here; served_ already reflects it.
    Serve(*pipe);
  }
  // Stopping by time or signal before the requested count is reached gives 1.
  return (options_.requests < 0 || served_ >= options_.requests) ? 0 : 1;
}

}  // namespace stub
