// The data run of a request as the client sends it: its size, known before the first byte goes
// out, then its bytes in order. A message's storage is one such run. A text run makes its one
// large string value from ANSI text while it is sent, so that the UTF-16 form of an import
// document never exists whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "exchange/stream_storage.h"
#include "platform/codepages.h"

namespace exchange {

class TRunSource {
 public:
  virtual ~TRunSource() = default;
  virtual int64_t Size() const = 0;
  // The next min(max, bytes left) bytes of the run; empty once it is spent. Valid until the
  // next call.
  virtual std::string_view Next(size_t max) = 0;
};

// A stored run, read from its first byte on; the storage's position follows what was read.
class TStorageRun final : public TRunSource {
 public:
  explicit TStorageRun(TStreamStorage& storage);
  int64_t Size() const override { return Storage.Size(); }
  std::string_view Next(size_t max) override;

 private:
  TStreamStorage& Storage;
};

// ANSI text as UTF-16LE bytes, made a piece at a time, exactly as one conversion of the whole
// text would make them.
class TUtf16Pieces {
 public:
  // `text` must outlive this object.
  explicit TUtf16Pieces(std::string_view text, unsigned codePage = platform::kCodePageAnsi);
  ~TUtf16Pieces();
  TUtf16Pieces(const TUtf16Pieces&) = delete;
  TUtf16Pieces& operator=(const TUtf16Pieces&) = delete;

  // Byte count of the whole UTF-16 text.
  int64_t Size() const { return Units * 2; }
  // Writes the next min(room, bytes left) bytes at `out`; returns their count.
  size_t Put(unsigned char* out, size_t room);

  // Where a piece of multi-byte text may end: at most `max` bytes from `from` on, right after a
  // byte that is a character by itself. Exposed for tests.
  static size_t PieceEnd(std::string_view text, size_t from, size_t max);
  static constexpr size_t kPieceBytes = 16384;

 private:
  char16_t NextUnit();
  bool Refill();

  std::string_view Text;
  unsigned CodePage;
  int64_t Units = 0;
  int64_t UnitsDone = 0;
  size_t TextAt = 0;
  // A single-byte page maps each byte to one unit on its own: the page's 256 units.
  std::unique_ptr<char16_t[]> ByteUnits;
  // Which bytes are units of their own value on this (little-endian) machine: ASCII in every
  // page, in 1252 also 0xA0-0xFF.
  static constexpr int kSpreadNone = 0, kSpreadAscii = 1, kSpreadLatin1 = 2;
  int Spread = kSpreadNone;
  // Otherwise the units of the current piece.
  std::u16string Piece;
  size_t PieceAt = 0;
  // The high byte of a unit whose low byte ended the previous Put.
  int HighByte = -1;
};

// A run in three parts: `head` (the entries before a string value and that value's header),
// the value as the UTF-16 form of ANSI text, and `tail` (the entries after it).
class TTextRun final : public TRunSource {
 public:
  // Raises "Stream write error" when the run would pass TStreamStorage::kMaxRunSize, as the
  // storage would.
  TTextRun(std::string head, std::unique_ptr<TUtf16Pieces> value, std::string tail);
  int64_t Size() const override;
  std::string_view Next(size_t max) override;

 private:
  std::string Head;
  std::unique_ptr<TUtf16Pieces> Value;
  std::string Tail;
  int64_t At = 0;
  std::unique_ptr<unsigned char[]> Chunk;
  size_t ChunkCapacity = 0;
};

}  // namespace exchange
