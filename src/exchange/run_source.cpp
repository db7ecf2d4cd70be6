#include "exchange/run_source.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

namespace exchange {
namespace {

unsigned Resolve(unsigned codePage) {
  switch (codePage) {
    case platform::kCodePageAnsi:
      return platform::AnsiCodePage();
    case platform::kCodePageOem:
      return platform::OemCodePage();
    case platform::kCodePageMac:
      return platform::MacCodePage();
    default:
      return codePage;
  }
}

// Pages where every byte is a character of its own, whatever stands beside it.
bool SingleBytePage(unsigned codePage) {
  return codePage == 437 || codePage == 850 || codePage == 874 ||
         (codePage >= 1250 && codePage <= 1258) || codePage == 10000;
}

// Four bytes (in the low half) as four UTF-16LE units of the same values, on a little-endian
// machine.
uint64_t SpreadToUnits(uint64_t v) {
  v = (v | (v << 16)) & 0x0000FFFF0000FFFFull;
  return (v | (v << 8)) & 0x00FF00FF00FF00FFull;
}

constexpr uint64_t kHighBits = 0x8080808080808080ull;

// The high bit of each byte that lies in 0x80-0x9F.
uint64_t Bytes80To9F(uint64_t bytes) {
  const uint64_t t = (bytes & 0xE0E0E0E0E0E0E0E0ull) ^ kHighBits;  // 0 in those bytes
  return ~(((t & 0x7F7F7F7F7F7F7F7Full) + 0x7F7F7F7F7F7F7F7Full) | t) & kHighBits;
}

void PutUnit(unsigned char* out, char16_t unit) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, &unit, 2);
  } else {
    out[0] = static_cast<unsigned char>(unit & 0xFF);
    out[1] = static_cast<unsigned char>(unit >> 8);
  }
}

}  // namespace

TStorageRun::TStorageRun(TStreamStorage& storage) : Storage(storage) {
  Storage.SetPosition(0);
}

std::string_view TStorageRun::Next(size_t max) {
  const int64_t at = Storage.Position();
  if (at < 0 || at >= Storage.Size()) return {};
  const size_t n =
      static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(max), Storage.Size() - at));
  Storage.SetPosition(at + static_cast<int64_t>(n));
  return std::string_view(Storage.Bytes()).substr(static_cast<size_t>(at), n);
}

TUtf16Pieces::TUtf16Pieces(std::string_view text, unsigned codePage)
    : Text(text), CodePage(Resolve(codePage)) {
  if (SingleBytePage(CodePage)) {
    char all[256];
    for (int b = 0; b < 256; ++b) all[b] = static_cast<char>(b);
    std::u16string units;
    if (platform::MultiByteToWide(CodePage, std::string_view(all, 256), units) &&
        units.size() == 256) {
      ByteUnits = std::make_unique_for_overwrite<char16_t[]>(256);
      std::copy(units.begin(), units.end(), ByteUnits.get());
      auto kept = [&units](char16_t from, char16_t to) {
        for (char16_t b = from; b < to; ++b)
          if (units[b] != b) return false;
        return std::endian::native == std::endian::little;
      };
      if (kept(0, 0x80)) Spread = kept(0xA0, 0x100) ? kSpreadLatin1 : kSpreadAscii;
      Units = static_cast<int64_t>(Text.size());
      return;
    }
  }
  // A byte may start a character that the next byte ends: the length comes from converting
  // the text once piece by piece, the same pieces the sending converts again.
  for (size_t from = 0; from < Text.size();) {
    const size_t end = PieceEnd(Text, from, kPieceBytes);
    if (platform::MultiByteToWide(CodePage, Text.substr(from, end - from), Piece))
      Units += static_cast<int64_t>(Piece.size());
    from = end;
  }
  Piece.clear();
}

TUtf16Pieces::~TUtf16Pieces() = default;

// In the double-byte ANSI pages no byte below 0x30 starts or continues a two-byte character,
// and in UTF-8 no byte below 0x80 does; a JSON text has one every few bytes ('"', ',', ' ').
size_t TUtf16Pieces::PieceEnd(std::string_view text, size_t from, size_t max) {
  const size_t end = std::min(text.size(), from + max);
  if (end == text.size()) return end;
  for (size_t i = end; i > from; --i) {
    if (static_cast<unsigned char>(text[i - 1]) < 0x30) return i;
  }
  for (size_t i = end; i < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) < 0x30) return i + 1;
  }
  return text.size();
}

bool TUtf16Pieces::Refill() {
  Piece.clear();
  PieceAt = 0;
  while (Piece.empty() && TextAt < Text.size()) {
    const size_t end = PieceEnd(Text, TextAt, kPieceBytes);
    if (!platform::MultiByteToWide(CodePage, Text.substr(TextAt, end - TextAt), Piece))
      Piece.clear();
    TextAt = end;
  }
  return !Piece.empty();
}

char16_t TUtf16Pieces::NextUnit() {
  ++UnitsDone;
  if (ByteUnits) return ByteUnits[static_cast<unsigned char>(Text[TextAt++])];
  // The count came from the same pieces: a unit is always there.
  if (PieceAt == Piece.size() && !Refill()) return 0;
  return Piece[PieceAt++];
}

size_t TUtf16Pieces::Put(unsigned char* out, size_t room) {
  size_t n = 0;
  if (HighByte >= 0 && room > 0) {
    out[n++] = static_cast<unsigned char>(HighByte);
    HighByte = -1;
  }
  if (ByteUnits) {
    const size_t units = static_cast<size_t>(
        std::min<int64_t>(static_cast<int64_t>((room - n) / 2), Units - UnitsDone));
    const unsigned char* in = reinterpret_cast<const unsigned char*>(Text.data()) + TextAt;
    const char16_t* table = ByteUnits.get();
    const int spread = Spread;
    for (size_t i = 0; i < units;) {
      // Most bytes of a document are their own units: eight bytes at a time are spread to
      // units, then the few others looked up.
      if (spread != kSpreadNone && i + 8 <= units) {
        uint64_t bytes;
        std::memcpy(&bytes, in + i, 8);
        const uint64_t low = SpreadToUnits(bytes & 0xFFFFFFFFu), high = SpreadToUnits(bytes >> 32);
        std::memcpy(out + n, &low, 8);
        std::memcpy(out + n + 8, &high, 8);
        for (uint64_t others = spread == kSpreadLatin1 ? Bytes80To9F(bytes) : bytes & kHighBits;
             others != 0; others &= others - 1) {
          const size_t k = static_cast<size_t>(std::countr_zero(others)) / 8;
          PutUnit(out + n + 2 * k, table[in[i + k]]);
        }
        i += 8;
        n += 16;
        continue;
      }
      PutUnit(out + n, table[in[i++]]);
      n += 2;
    }
    TextAt += units;
    UnitsDone += static_cast<int64_t>(units);
  } else {
    while (n + 2 <= room && UnitsDone < Units) {
      PutUnit(out + n, NextUnit());
      n += 2;
    }
  }
  // A chunk may end between the two bytes of a unit.
  if (n < room && UnitsDone < Units) {
    const char16_t unit = NextUnit();
    out[n++] = static_cast<unsigned char>(unit & 0xFF);
    HighByte = unit >> 8;
  }
  return n;
}

TTextRun::TTextRun(std::string head, std::unique_ptr<TUtf16Pieces> value, std::string tail)
    : Head(std::move(head)), Value(std::move(value)), Tail(std::move(tail)) {
  if (Size() > TStreamStorage::kMaxRunSize) throw std::runtime_error("Stream write error");
}

int64_t TTextRun::Size() const {
  return static_cast<int64_t>(Head.size()) + Value->Size() + static_cast<int64_t>(Tail.size());
}

std::string_view TTextRun::Next(size_t max) {
  const int64_t headEnd = static_cast<int64_t>(Head.size());
  const int64_t valueEnd = headEnd + Value->Size();
  const size_t want =
      static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(max), Size() - At));
  if (want == 0) return {};
  if (ChunkCapacity < want) {
    Chunk = std::make_unique_for_overwrite<unsigned char[]>(want);
    ChunkCapacity = want;
  }
  size_t n = 0;
  while (n < want) {
    size_t k;
    if (At < headEnd) {
      k = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(want - n), headEnd - At));
      std::memcpy(Chunk.get() + n, Head.data() + At, k);
    } else if (At < valueEnd) {
      k = Value->Put(Chunk.get() + n, static_cast<size_t>(std::min<int64_t>(
                                          static_cast<int64_t>(want - n), valueEnd - At)));
    } else {
      k = want - n;
      std::memcpy(Chunk.get() + n, Tail.data() + (At - valueEnd), k);
    }
    if (k == 0) break;
    n += k;
    At += static_cast<int64_t>(k);
  }
  return std::string_view(reinterpret_cast<const char*>(Chunk.get()), n);
}

}  // namespace exchange
