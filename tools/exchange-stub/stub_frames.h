// The service's side of the pipe framing: reading one request, decoding its entries, building
// an answer. Written apart from the client so that each checks the other.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/pipes.h"

namespace stub {

struct Frame {
  std::string id;
  std::unique_ptr<char[]> runBytes;  // the data run, filled by the reads
  size_t runSize = 0;
  std::string_view Run() const { return std::string_view(runBytes.get(), runSize); }
  // The frame exactly as it came: ID length, ID, data length, data run.
  std::string Raw() const;
};

// Reads one request frame. False with a reason when the client left or sent nonsense.
bool ReadFrame(platform::PipeConnection& pipe, Frame& frame, std::string& why);
// Reads exactly size bytes; false when the pipe closed or failed first.
bool ReadExact(platform::PipeConnection& pipe, void* buffer, size_t size);
bool WriteAll(platform::PipeConnection& pipe, const void* data, size_t size);

struct Entry {
  std::u16string name;
  std::string_view value;  // raw value bytes, within the run
};
// The entries of a run; stops at an entry the run cuts short.
std::vector<Entry> DecodeEntries(std::string_view run);

struct Request {
  std::string command;  // ANSI
  std::optional<int32_t> index;
  std::optional<bool> sync;
  std::optional<std::string_view> data;  // DATA's UTF-16LE bytes, within the run
};
Request DecodeRequest(std::string_view run);

std::u16string Utf16FromBytes(std::string_view bytes);
std::string BytesFromUtf16(const std::u16string& text);
// An answer frame with an empty ID whose run holds a string entry "DATA" (none when absent).
std::string AnswerFrame(const std::optional<std::u16string>& data);

}  // namespace stub
