/*
 * Reads one length-prefixed request frame from a pipe connection, splits its data run into named
 * entries, and builds the answer frame the stub sends back. A frame is an 8-byte little-endian ID
 * length, the ID, an 8-byte little-endian run length and the run. A run is a sequence of entries,
 * each a 4-byte name length, the UTF-16LE name, an 8-byte value length and the value. ReadFrame
 * fills a Frame whose run buffer DecodeEntries and DecodeRequest then view without copying, so the
 * Frame must outlive any Entry or Request made from it. AnswerFrame reuses the same framing with
 * an empty ID.
 */
#include "stub_frames.h"

#include <algorithm>
#include <cstring>

#include "platform/codepages.h"
#include "platform/errors.h"
#include "platform/pipes.h"

namespace stub {
namespace {

// The stub trusts no client either: IDs are short, runs stay below 2 GiB.
constexpr int64_t kMaxId = 1 << 20;
// 0x7FFFFFFF is the largest value a signed 32-bit length holds, 2147483647.
constexpr int64_t kMaxRun = 0x7FFFFFFF;
// This is 64 MiB, the most that is allocated for a run before any of its bytes have arrived.
constexpr size_t kReserveAhead = 64 << 20;

// Appends the low width bytes of value, least significant first: value 0x0102 with width 4 appends
// 02 01 00 00.
void PutLE(std::string& out, uint64_t value, int width) {
  for (int i = 0; i < width; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Builds the value from the highest byte down, shifting each one in: the bytes 02 01 00 00 give
// 0x0102. The caller must make sure that width bytes remain from at onward.
uint64_t GetLE(std::string_view in, size_t at, int width) {
  uint64_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(in[at + i]);
  return value;
}

// A frame as it goes over the pipe: the ID's length and the ID, the run's length and the run.
std::string FrameBytes(std::string_view id, std::string_view run) {
  std::string raw;
  // The 16 bytes are for the two 8-byte length fields.
  raw.reserve(16 + id.size() + run.size());
  PutLE(raw, id.size(), 8);
  raw += id;
  PutLE(raw, run.size(), 8);
  raw += run;
  return raw;
}

}  // namespace

// Both lengths are derived from the sizes actually held, so for a frame that ReadFrame accepted
// this gives back the received bytes.
std::string Frame::Raw() const { return FrameBytes(id, Run()); }

// Loops because one pipe read may return fewer bytes than asked. A read that fails with
// kErrorMoreData still delivered n bytes and counts as progress. Any other failure, or a read of
// zero bytes, gives false; the bytes read so far stay in buffer.
bool ReadExact(platform::PipeConnection& pipe, void* buffer, size_t size) {
  char* p = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < size) {
    size_t n = 0;
    uint32_t error = 0;
    bool ok = pipe.Read(p + done, size - done, &n, &error);
    // Checking n == 0 keeps a closed pipe from making the loop spin forever.
    if ((!ok && error != platform::kErrorMoreData) || n == 0) return false;
    done += n;
  }
  return true;
}

bool WriteAll(platform::PipeConnection& pipe, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  size_t done = 0;
  while (done < size) {
    size_t n = 0;
    uint32_t error = 0;
    // Partial writes go on from where they stopped; the first failed write gives false.
    if (!pipe.Write(p + done, size - done, &n, &error)) return false;
    done += n;
  }
  return true;
}

bool ReadFrame(platform::PipeConnection& pipe, Frame& frame, std::string& why) {
  std::string field(8, '\0');
  if (!ReadExact(pipe, field.data(), 8)) {
    why = "no request";
    return false;
  }
  int64_t idLength = static_cast<int64_t>(GetLE(field, 0, 8));
  // The field is read unsigned and cast to signed, so a field with its top bit set becomes
  // negative and is refused together with lengths above kMaxId.
  if (idLength < 0 || idLength > kMaxId) {
    why = "bad ID length " + std::to_string(idLength);
    return false;
  }
  frame.id.assign(static_cast<size_t>(idLength), '\0');
  if (!ReadExact(pipe, frame.id.data(), frame.id.size()) || !ReadExact(pipe, field.data(), 8)) {
    why = "request cut short";
    return false;
  }
  int64_t runLength = static_cast<int64_t>(GetLE(field, 0, 8));
  if (runLength < 0 || runLength > kMaxRun) {
    why = "bad data length " + std::to_string(runLength);
    return false;
  }
  // The reads go straight into the run's bytes, as large as the pipe gives them; nothing is
  // zero-filled first. Before its bytes have come, a claimed length gets no more than
  // kReserveAhead.
  const size_t length = static_cast<size_t>(runLength);
  // Claimed 200 MiB: the buffer starts at 64 MiB and grows to 128 MiB and then to min(200, 256) =
  // 200 MiB. A buffer grows only once it is full, so a client must send the bytes before more
  // memory is taken.
  size_t capacity = std::min(length, kReserveAhead);
  frame.runBytes = std::make_unique_for_overwrite<char[]>(capacity);
  frame.runSize = 0;
  while (frame.runSize < length) {
    if (frame.runSize == capacity) {
      capacity = std::min(length, capacity * 2);
      auto grown = std::make_unique_for_overwrite<char[]>(capacity);
      // Only the runSize bytes received so far are copied into the larger buffer.
      std::memcpy(grown.get(), frame.runBytes.get(), frame.runSize);
      frame.runBytes = std::move(grown);
    }
    size_t n = 0;
    uint32_t error = 0;
    // Each read asks for the whole free capacity, which never exceeds length, so one read cannot
    // run past the claimed run.
    bool ok = pipe.Read(frame.runBytes.get() + frame.runSize, capacity - frame.runSize, &n, &error);
    if ((!ok && error != platform::kErrorMoreData) || n == 0) {
      why = "request cut short";
      return false;
    }
    frame.runSize += n;
  }
  return true;
}

std::u16string Utf16FromBytes(std::string_view bytes) {
  // An odd trailing byte is dropped: 5 bytes give 2 code units.
  std::u16string text(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i) {
    // The low byte comes first: bytes 41 00 give u'A'.
    text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                    (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  }
  return text;
}

std::string BytesFromUtf16(const std::u16string& text) {
  std::string bytes;
  bytes.reserve(text.size() * 2);
  for (char16_t unit : text) PutLE(bytes, unit, 2);
  return bytes;
}

std::vector<Entry> DecodeEntries(std::string_view run) {
  std::vector<Entry> entries;
  size_t at = 0;
  // A name length needs 4 bytes; fewer remaining bytes end decoding silently.
  while (run.size() - at >= 4) {
    // The length is read as signed 32-bit, so values of 2^31 and above turn negative and stop
    // decoding.
    int64_t n = static_cast<int32_t>(GetLE(run, at, 4));
    at += 4;
    // The +8 makes sure the value's length field also fits after the name.
    if (n < 0 || static_cast<uint64_t>(n) + 8 > run.size() - at) break;
    Entry entry;
    entry.name = Utf16FromBytes(run.substr(at, static_cast<size_t>(n)));
    at += static_cast<size_t>(n);
    int64_t v = static_cast<int64_t>(GetLE(run, at, 8));
    at += 8;
    // Entries decoded before an entry that is cut short stay in the result.
    if (v < 0 || static_cast<uint64_t>(v) > run.size() - at) break;
    entry.value = run.substr(at, static_cast<size_t>(v));
    at += static_cast<size_t>(v);
    entries.push_back(std::move(entry));
  }
  return entries;
}

// Unknown names are ignored. INDEX counts only when its value is exactly 4 bytes and SYNC only
// when it is exactly 1 byte. A later entry of the same name overwrites an earlier one. data keeps
// pointing into the run.
Request DecodeRequest(std::string_view run) {
  Request request;
  for (Entry& entry : DecodeEntries(run)) {
    if (entry.name == u"COMMAND") {
      request.command = platform::WideToAnsi(Utf16FromBytes(entry.value));
    } else if (entry.name == u"INDEX" && entry.value.size() == 4) {
      request.index = static_cast<int32_t>(GetLE(entry.value, 0, 4));
    } else if (entry.name == u"SYNC" && entry.value.size() == 1) {
      request.sync = entry.value[0] != 0;
    } else if (entry.name == u"DATA") {
      request.data = entry.value;
    }
  }
  return request;
}

// An empty string is treated like no data: the run is empty and the answer is 16 zero bytes. For
// u"ab" the run is the name length 8, "DATA" in UTF-16LE, the value length 4 as 8 bytes, then 'a'
// 0 'b' 0.
std::string AnswerFrame(const std::optional<std::u16string>& data) {
  std::string run;
  if (data && !data->empty()) {
    std::u16string name = u"DATA";
    PutLE(run, name.size() * 2, 4);
    run += BytesFromUtf16(name);
    PutLE(run, data->size() * 2, 8);
    run += BytesFromUtf16(*data);
  }
  return FrameBytes({}, run);
}

}  // namespace stub
