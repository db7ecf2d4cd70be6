// The support log: each run of the importer appends one line to gaeb-importer.log in the
// importer's temp folder, so that support can tell a missing file from a refused one, or a
// service that is gone from one that is busy. The log never changes an import: a log that
// cannot be written is left out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "exchange/exchange_calls.h"
#include "platform/clock.h"

namespace launcher {

inline constexpr char kRunLogName[] = "gaeb-importer.log";
// At this size the log becomes gaeb-importer.log.1 (replacing the one before) and the next run
// starts a new file.
inline constexpr uint64_t kRunLogLimit = uint64_t{1} << 20;

// What one run came to.
struct RunRecord {
  platform::LocalDateTime started{};
  int64_t startedMs = 0;
  std::string state;  // argument 1 as the host passed it
  std::string file;   // the file taken from argument 4
  std::string form;   // what the file was taken for; empty while it was not looked at
  std::optional<size_t> parts;  // parts of the document handed to the service
  std::vector<exchange::TServiceCall> calls;
  std::vector<std::string> messages;  // the texts shown, in order
};

// The record as one line of text (ANSI bytes), with its line end.
std::string RunLogLine(const RunRecord& record, int64_t durationMs);

// Appends the record's line to the log in the temp folder, starting a new log when it has grown
// to the limit. Never fails and never raises.
void AppendRunLog(const RunRecord& record, int64_t durationMs) noexcept;

}  // namespace launcher
