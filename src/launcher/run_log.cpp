/*
 * Builds and appends the support log's single line per run. RunLogLine turns a RunRecord into
 * tab-separated key=value fields: start time, build version, state, file, form, parts, the last
 * call's pipe, each service call described by CallText, the total retries, the shown messages and
 * the duration. Field blanks control characters in free text so that no value can split the line
 * or add a field. AppendRunLog writes the line to the temp folder and renames the log once it
 * reaches kRunLogLimit, and it swallows every exception.
 */
#include "launcher/run_log.h"

#include <cstdio>

#include "gaeb_version.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "support/support.h"

namespace launcher {
namespace {

// Control characters (a message's line breaks, a tab) would break the line into fields or lines.
std::string Field(std::string text) {
  // Bytes are compared unsigned, so ANSI letters from 0x80 up are kept and only 0x00–0x1F and DEL
  // become spaces; "a\r\nb" turns into "a  b".
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == '\x7F') c = ' ';
  }
  return text;
}

std::string Tries(int attempts) {
  // Tries(1) gives "1 try" and Tries(3) gives "3 tries".
  return std::to_string(attempts) + (attempts == 1 ? " try" : " tries");
}

// One call in the words support needs: answered at once or after retries, or why not.
std::string CallText(const exchange::TServiceCall& call) {
  std::string text = call.Command + ' ';
  if (call.Answered) {
    text += "answered";
    if (call.Attempts > 1) text += " after " + Tries(call.Attempts);
    return text;
  }
  // An unanswered call is sorted by its Windows error code: time-outs and a busy pipe mean "busy",
  // name, path and access errors mean "not reached", and any other code means "no answer". For
  // example, error 231 after 2 attempts gives "<command> busy (error 231, 2 tries)".
  const uint32_t e = call.ErrorCode;
  if (e == platform::kErrorPipeBusy || e == platform::kErrorSemTimeout ||
      e == platform::kErrorWaitTimeout) {
    text += "busy";
  } else if (e == platform::kErrorFileNotFound || e == platform::kErrorPathNotFound ||
             e == platform::kErrorBadNetPath || e == platform::kErrorInvalidName ||
             e == platform::kErrorFilenameExcedRange || e == platform::kErrorAccessDenied) {
    text += "not reached";
  } else {
    text += "no answer";
  }
  return text + " (error " + std::to_string(e) + ", " + Tries(call.Attempts) + ")";
}

}  // namespace

std::string RunLogLine(const RunRecord& r, int64_t durationMs) {
  char time[32];
  const platform::LocalDateTime& t = r.started;
  std::snprintf(time, sizeof time, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day,
                t.hour, t.minute, t.second);
  // With no calls the pipe stays "-"; otherwise the last call's server name is kept, or "(no
  // location file)" when it was empty.
  std::string service, pipe = "-";
  int retries = 0;
  for (const exchange::TServiceCall& call : r.calls) {
    if (!service.empty()) service += ", ";
    service += CallText(call);
    // Only attempts after the first count as retries: calls with 1, 3 and 2 attempts add up to 0 +
    // 2 + 1 = 3.
    retries += call.Attempts > 1 ? call.Attempts - 1 : 0;
    pipe = call.ServerName.empty() ? "(no location file)" : call.ServerName;
  }
  std::string messages;
  for (const std::string& m : r.messages) messages += (messages.empty() ? "" : " | ") + m;
  std::string line = time;
  line += "\tversion=" GAEB_VERSION;
  line += "\tstate=" + Field(r.state);
  line += "\tfile=" + Field(r.file);
  line += "\tform=" + (r.form.empty() ? std::string("-") : r.form);
  line += "\tparts=" + (r.parts ? std::to_string(*r.parts) : std::string("-"));
  line += "\tpipe=" + Field(pipe);
  line += "\tservice=" + (service.empty() ? std::string("-") : Field(service));
  line += "\tretries=" + std::to_string(retries);
  line += "\tmessage=" + (messages.empty() ? std::string("-") : Field(messages));
  line += "\tduration=" + std::to_string(durationMs) + " ms";
  // A backslash delimiter means Windows, so the line ends in CRLF there and in LF elsewhere.
  line += platform::PathDelimiter() == '\\' ? "\r\n" : "\n";
  return line;
}

void AppendRunLog(const RunRecord& record, int64_t durationMs) noexcept {
  try {
    const std::string line = RunLogLine(record, durationMs);
    const std::string path = support::TempSubFolder("") + kRunLogName;
    uint64_t size = 0;
    // The size is read after the append, so the line that crosses 1 MiB still goes into the
    // current file, and that file then becomes the ".1" file. A failed append just drops the line.
    if (platform::AppendToFile(path, line, &size) != platform::kErrorSuccess) return;
    if (size >= kRunLogLimit) platform::MoveReplacing(path, path + ".1");
  } catch (...) {
    // No temp folder, no memory: the import went on without its line.
  }
}

}  // namespace launcher
