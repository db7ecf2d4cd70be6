#include "exchange/run_source.h"

#include <gtest/gtest.h>

#include "platform/codepages.h"
#include "testing/assertions.h"
#include "testing/wire.h"

namespace exchange {
namespace {

using testing_support::Hex;
using testing_support::Utf16;

// Every byte value, then runs long enough to cross the pieces.
std::string AllBytesAndLong(const std::string& unit, size_t repeat) {
  std::string text;
  for (int b = 1; b < 256; ++b) text.push_back(static_cast<char>(b));
  for (size_t i = 0; i < repeat; ++i) text += unit;
  return text;
}

// Every byte value alone among letters: a block of plain bytes with one other in it, wherever
// that other falls in the block.
std::string EachByteAlone() {
  std::string text;
  for (int b = 1; b < 256; ++b) {
    text.append(static_cast<size_t>(b % 37), 'a');
    text.push_back(static_cast<char>(b));
  }
  return text;
}

std::string Drain(TUtf16Pieces& pieces, size_t room) {
  std::string out;
  std::string buffer(room, '\0');
  for (;;) {
    const size_t n = pieces.Put(reinterpret_cast<unsigned char*>(buffer.data()), room);
    if (n == 0) break;
    EXPECT_TRUE(n == room || out.size() + n == static_cast<size_t>(pieces.Size())) << room;
    out.append(buffer.data(), n);
  }
  return out;
}

// Whatever the page and however small the room, the pieces give the bytes of one conversion of
// the whole text: no character is cut where a piece or a chunk ends.
TEST(Utf16Pieces, SameBytesAsOneConversion) {
  const size_t piece = TUtf16Pieces::kPieceBytes;
  struct Case {
    const char* what;
    unsigned codePage;
    std::string text;
  } cases[] = {
      {"ANSI 1252", 1252,
       AllBytesAndLong("Stra\xDF"
                       "e \x80 \"x\",",
                       4000)},
      {"OEM 850", 850, AllBytesAndLong("\x84\x94\x81 ", 9000)},
      {"ANSI 1252, each byte alone", 1252, EachByteAlone()},
      {"OEM 850, each byte alone", 850, EachByteAlone()},
      {"system ANSI", platform::kCodePageAnsi, AllBytesAndLong("\xE4\xF6\xFC,", 9000)},
      // Trail bytes in the ASCII range ('\' is 0x5C), a character across every piece boundary
      // and a lead byte left alone at the end.
      {"Shift-JIS", 932, AllBytesAndLong("\x95\x5C\x83\x5C\x82\xA0", 3000) + "\x81"},
      {"Shift-JIS, no short byte for a long stretch", 932,
       std::string(piece * 2 + 1, '\x82') + "\xA0\",\x82\xA0"},
      {"UTF-8", 65001, AllBytesAndLong("\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80 ", 2000) + "\xE2\x82"},
      {"empty", 1252, ""},
  };
  for (const Case& c : cases) {
    std::u16string whole;
    ASSERT_TRUE(platform::MultiByteToWide(c.codePage, c.text, whole)) << c.what;
    const std::string expected = Utf16(whole);
    for (size_t room : {size_t{1}, size_t{3}, size_t{65536}}) {
      TUtf16Pieces pieces(c.text, c.codePage);
      ASSERT_EQ(pieces.Size(), static_cast<int64_t>(expected.size())) << c.what;
      const std::string got = Drain(pieces, room);
      ASSERT_EQ(got.size(), expected.size()) << c.what << ", room " << room;
      EXPECT_TRUE(got == expected) << c.what << ", room " << room;
    }
  }
}

TEST(Utf16Pieces, PiecesEndAfterAByteThatIsACharacterByItself) {
  struct Case {
    std::string text;
    size_t from, max, end;
  } cases[] = {
      {"ab,cd,ef", 0, 5, 3},  // back to the last short byte within the window
      {"ab,cd,ef", 3, 4, 6},  {"ab,cd,ef", 6, 5, 8},  // the rest fits
      {"abcdefg,h", 0, 3, 8},                         // none within the window: on to the next one
      {"abcdefgh", 0, 3, 8},                          // none at all: the rest
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TUtf16Pieces::PieceEnd(c.text, c.from, c.max), c.end) << c.text << " " << c.from;
  }
}

// The run's chunks are its head, its value and its tail without a seam, every chunk but the
// last as large as asked, also where a chunk ends inside a unit.
TEST(TextRun, ChunksAreHeadValueAndTail) {
  const std::string text = AllBytesAndLong("\xE4\x80,", 30000);
  std::u16string wide;
  ASSERT_TRUE(platform::MultiByteToWide(1252, text, wide));
  const std::string head = "HEAD-ODD";  // 8 bytes: with room 5 the value starts in a chunk's middle
  const std::string tail = "TAIL!";
  for (size_t room : {size_t{5}, size_t{65536}}) {
    TTextRun run(head + "x", std::make_unique<TUtf16Pieces>(text, 1252), tail);
    ASSERT_EQ(run.Size(), static_cast<int64_t>(head.size() + 1 + wide.size() * 2 + tail.size()));
    std::string all;
    for (std::string_view chunk = run.Next(room); !chunk.empty(); chunk = run.Next(room)) {
      EXPECT_TRUE(chunk.size() == room ||
                  all.size() + chunk.size() == static_cast<size_t>(run.Size()));
      all.append(chunk);
    }
    EXPECT_TRUE(all == head + "x" + Utf16(wide) + tail) << room;
  }
}

TEST(TextRun, StoredRunIsReadFromItsStartAndLeftAtItsEnd) {
  TStreamStorage storage;
  storage.PutString(u"DATA", u"abc");
  storage.SetPosition(7);
  TStorageRun run(storage);
  EXPECT_EQ(run.Size(), storage.Size());
  std::string all;
  for (std::string_view chunk = run.Next(4); !chunk.empty(); chunk = run.Next(4)) all.append(chunk);
  EXPECT_EQ(Hex(all), Hex(storage.Bytes()));
  EXPECT_EQ(storage.Position(), storage.Size());
}

}  // namespace
}  // namespace exchange
