/*
 * Supplies request data as a run of bytes whose size is known in advance. TStorageRun slices a
 * stored stream; TTextRun joins a byte head, a UTF-16LE value made by TUtf16Pieces, and a byte
 * tail. TUtf16Pieces counts the UTF-16 units in its constructor and then emits them on demand
 * through Put. Single-byte code pages use a 256-entry byte-to-unit table with a vector fast path;
 * other pages convert the text in pieces that are split at bytes which cannot belong to a
 * multi-byte character. A unit may be split across two Put calls, and HighByte carries its second
 * byte.
 */
#include "exchange/run_source.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace exchange {
namespace {

// Maps kCodePageAnsi, kCodePageOem and kCodePageMac to the pages the platform reports; any other
// value is taken as a page number as it stands.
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

// Writes a unit low byte first; on a little-endian machine that is already the in-memory layout,
// so one copy does it.
void PutUnit(unsigned char* out, char16_t unit) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, &unit, 2);
  } else {
    out[0] = static_cast<unsigned char>(unit & 0xFF);
    out[1] = static_cast<unsigned char>(unit >> 8);
  }
}

}  // namespace

// Rewinds the storage, so the run always starts at byte 0 and covers the whole stream.
TStorageRun::TStorageRun(TStreamStorage& storage) : Storage(storage) {
  Storage.SetPosition(0);
}

std::string_view TStorageRun::Next(size_t max) {
  const int64_t at = Storage.Position();
  // A position outside the stream, including one exactly at its end, means the run is spent.
  if (at < 0 || at >= Storage.Size()) return {};
  const size_t n =
      static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(max), Storage.Size() - at));
  Storage.SetPosition(at + static_cast<int64_t>(n));
  // The view points into the storage's bytes and stays valid only while those bytes are not
  // changed.
  return std::string_view(Storage.Bytes()).substr(static_cast<size_t>(at), n);
}

TUtf16Pieces::TUtf16Pieces(std::string_view text, unsigned codePage)
    : Text(text), CodePage(Resolve(codePage)) {
  // Converts all 256 byte values once; if the page gives exactly one unit per byte, each byte of
  // the text is looked up in that table and no piece conversion is needed.
  if (SingleBytePage(CodePage)) {
    char all[256];
    for (int b = 0; b < 256; ++b) all[b] = static_cast<char>(b);
    std::u16string units;
    if (platform::MultiByteToWide(CodePage, std::string_view(all, 256), units) &&
        units.size() == 256) {
      ByteUnits = std::make_unique_for_overwrite<char16_t[]>(256);
      std::copy(units.begin(), units.end(), ByteUnits.get());
      // True when every byte from `from` up to `to` maps to the unit of the same value; false on a
      // big-endian machine, whose native unit layout would not match the widened bytes written
      // below.
      auto kept = [&units](char16_t from, char16_t to) {
        for (char16_t b = from; b < to; ++b)
          if (units[b] != b) return false;
        return std::endian::native == std::endian::little;
      };
      // Latin1 spread when 0x00-0x7F and 0xA0-0xFF keep their values, Ascii when only 0x00-0x7F
      // do, None otherwise.
      if (kept(0, 0x80)) Spread = kept(0xA0, 0x100) ? kSpreadLatin1 : kSpreadAscii;
      // One unit per byte, so a 1000-byte text gives a Size of 2000.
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
  // Piece is emptied so that the first Put starts with a Refill.
  Piece.clear();
}

TUtf16Pieces::~TUtf16Pieces() = default;

// In the double-byte ANSI pages no byte below 0x30 starts or continues a two-byte character,
// and in UTF-8 no byte below 0x80 does; a JSON text has one every few bytes ('"', ',', ' ').
size_t TUtf16Pieces::PieceEnd(std::string_view text, size_t from, size_t max) {
  // A piece that would reach the end of the text takes all the rest.
  const size_t end = std::min(text.size(), from + max);
  if (end == text.size()) return end;
  // Searches backwards for the last byte below 0x30 within the limit and ends the piece just after
  // it; e.g. from 0 with max 16384 and a comma at 16380, the piece is bytes 0 to 16380.
  for (size_t i = end; i > from; --i) {
    if (static_cast<unsigned char>(text[i - 1]) < 0x30) return i;
  }
  // With no such byte in the window, the piece grows past max up to the next one, or to the end of
  // the text.
  for (size_t i = end; i < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) < 0x30) return i + 1;
  }
  return text.size();
}

bool TUtf16Pieces::Refill() {
  Piece.clear();
  PieceAt = 0;
  // Loops past pieces whose conversion failed or gave no units, so an empty Piece means the text
  // is used up.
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
  // In table mode TextAt counts bytes and units at once, since each byte is one unit.
  if (ByteUnits) return ByteUnits[static_cast<unsigned char>(Text[TextAt++])];
  // The count came from the same pieces: a unit is always there.
  if (PieceAt == Piece.size() && !Refill()) return 0;
  return Piece[PieceAt++];
}

size_t TUtf16Pieces::Put(unsigned char* out, size_t room) {
  size_t n = 0;
  // First finishes the unit whose low byte the previous call wrote, so a split unit comes out
  // whole across two chunks.
  if (HighByte >= 0 && room > 0) {
    out[n++] = static_cast<unsigned char>(HighByte);
    HighByte = -1;
  }
  if (ByteUnits) {
    // Only whole units fit in what is left of room; e.g. room 8 after a carried byte gives 3
    // units, and the last free byte gets the low byte of the next unit below.
    const size_t units = static_cast<size_t>(
        std::min<int64_t>(static_cast<int64_t>((room - n) / 2), Units - UnitsDone));
    const unsigned char* in = reinterpret_cast<const unsigned char*>(Text.data()) + TextAt;
    const char16_t* table = ByteUnits.get();
    const int spread = Spread;
    size_t i = 0;
    if (spread != kSpreadNone) {
      // Most bytes of a document are their own units: sixteen of them are widened at once; a
      // block with others goes through the table.
      constexpr size_t kBlock = 16;
      // Blocks of 16 bytes each give 32 output bytes; a tail of fewer than 16 bytes goes through
      // the loop below.
      for (; i + kBlock <= units; i += kBlock, n += 2 * kBlock) {
        const unsigned char* b = in + i;
#if defined(__SSE2__)
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
        // As signed bytes 0x80..0x9F are those below 0xA0; the high ones are the negative.
        const int others = _mm_movemask_epi8(
            spread == kSpreadLatin1 ? _mm_cmplt_epi8(x, _mm_set1_epi8(static_cast<char>(0xA0)))
                                    : x);
        // Interleaving each byte with a zero byte gives its UTF-16LE unit, which holds because
        // every byte in this block maps to itself.
        if (others == 0) {
          _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n),
                           _mm_unpacklo_epi8(x, _mm_setzero_si128()));
          _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n + kBlock),
                           _mm_unpackhi_epi8(x, _mm_setzero_si128()));
          continue;
        }
#else
        // Without SSE2 the same test runs byte by byte: for Latin1 a byte in 0x80-0x9F, for Ascii
        // any byte at or above 0x80, sends the block through the table.
        unsigned char others = 0;
        for (size_t k = 0; k < kBlock; ++k)
          others |=
              spread == kSpreadLatin1 ? static_cast<unsigned char>(b[k] - 0x80) < 0x20 : b[k] >> 7;
        if (others == 0) {
          for (size_t k = 0; k < kBlock; ++k) PutUnit(out + n + 2 * k, b[k]);
          continue;
        }
#endif
        // Blocks with other bytes are looked up and copied as native units, which are
        // little-endian here because a spread is only chosen on such machines.
        char16_t block[kBlock];
        for (size_t k = 0; k < kBlock; ++k) block[k] = table[b[k]];
        std::memcpy(out + n, block, sizeof block);
      }
    }
    for (; i < units; ++i, n += 2) PutUnit(out + n, table[in[i]]);
    TextAt += units;
    UnitsDone += static_cast<int64_t>(units);
  } else {
    // Piece mode emits whole units only while two bytes still fit.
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
  // The total is checked once, before any byte is made, so a run that is too large fails before
  // sending starts.
  if (Size() > TStreamStorage::kMaxRunSize) throw std::runtime_error("Stream write error");
}

int64_t TTextRun::Size() const {
  return static_cast<int64_t>(Head.size()) + Value->Size() + static_cast<int64_t>(Tail.size());
}

std::string_view TTextRun::Next(size_t max) {
  const int64_t headEnd = static_cast<int64_t>(Head.size());
  const int64_t valueEnd = headEnd + Value->Size();
  // want is capped at what is left of the run; e.g. Size 100, At 90 and max 65536 give 10.
  const size_t want =
      static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(max), Size() - At));
  if (want == 0) return {};
  // The buffer grows only for a larger request and is reused otherwise, which is why a returned
  // view lasts only until the next call.
  if (ChunkCapacity < want) {
    Chunk = std::make_unique_for_overwrite<unsigned char[]>(want);
    ChunkCapacity = want;
  }
  size_t n = 0;
  while (n < want) {
    size_t k;
    // Fills the chunk from whichever of head, value or tail At falls in, crossing part boundaries
    // within one call.
    if (At < headEnd) {
      k = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(want - n), headEnd - At));
      std::memcpy(Chunk.get() + n, Head.data() + At, k);
    } else if (At < valueEnd) {
      // Value is asked for no more than the bytes left of it, so its Put never takes bytes that
      // belong to the tail.
      k = Value->Put(Chunk.get() + n, static_cast<size_t>(std::min<int64_t>(
                                          static_cast<int64_t>(want - n), valueEnd - At)));
    } else {
      k = want - n;
      std::memcpy(Chunk.get() + n, Tail.data() + (At - valueEnd), k);
    }
    // A part that yields nothing ends the chunk early instead of looping.
    if (k == 0) break;
    n += k;
    At += static_cast<int64_t>(k);
  }
  return std::string_view(reinterpret_cast<const char*>(Chunk.get()), n);
}

}  // namespace exchange
