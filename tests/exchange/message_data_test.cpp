/*
 * Tests TStringHash, which maps keys to integers with -1 for a missing key. It also tests
 * TStreamStorage, which keeps named UTF-16 string, integer and boolean entries in one byte run and
 * finds them by scanning that run and indexing names on the way. Entries it writes itself are
 * indexed at once. Received runs are scanned lazily: the first entry of a name wins, and a broken
 * entry ends the scan while entries before it stay readable. The last test covers the reference
 * counting and interface lookup of TMessageData.
 */
#include <gtest/gtest.h>

#include "exchange/message_data.h"
#include "exchange/string_hash.h"
#include "testing/assertions.h"
#include "testing/fake_host.h"

namespace exchange {
namespace {

using testing_support::Hex;
using testing_support::LE;
using testing_support::StringEntry;

TEST(StringHash, ElfHashOfKnownKeys) {
  TStringHash hash(50);
  struct Case {
    std::string key;
    uint32_t hash;
  } cases[] = {{"", 0}, {"DATA", 0x48681}, {"printf", 0x077905A6}, {"COMMAND", 0x8421664},
               {"ZVX-EXCHANGELOCALSERVICE", 0x6332A75},
               {"\xFF\xFE\xFD\xFC\xFB\xFA\xF9\xF8", 0x0EDCCA78}};
  // Fixed KeyHash values, including an empty key and bytes above 0x7F.
  for (const Case& c : cases) EXPECT_EQ(hash.KeyHash(c.key), c.hash) << c.key;
}

TEST(StringHash, NewestEqualKeyWinsAndClearEmpties) {
  TStringHash hash(50);
  EXPECT_EQ(hash.Lookup("A"), -1);
  hash.Add("A", 1);
  hash.Add("a", 2);
  hash.Add("A", 3);
  // Lookup returns the newest Add for a key and compares case-sensitively. An embedded NUL makes a
  // different key.
  EXPECT_EQ(hash.Lookup("A"), 3);
  EXPECT_EQ(hash.Lookup("a"), 2);
  EXPECT_EQ(hash.Lookup(std::string("A\0", 2)), -1);
  hash.Clear();
  EXPECT_EQ(hash.Lookup("A"), -1);
}

TEST(StreamStorage, EntryLayouts) {
  struct Case {
    const char* what;
    std::function<void(TStreamStorage&)> write;
    std::string bytes;
  } cases[] = {
      {"INDEX -1", [](TStreamStorage& s) { s.PutInteger(u"INDEX", -1); },
       "0A000000" "49004E00440045005800" "0400000000000000" "FFFFFFFF"},
      {"SYNC true", [](TStreamStorage& s) { s.PutBoolean(u"SYNC", true); },
       "08000000" "53005900" "4E004300" "0100000000000000" "01"},
      {"SYNC false", [](TStreamStorage& s) { s.PutBoolean(u"SYNC", false); },
       "08000000" "530059004E004300" "0100000000000000" "00"},
      {"DATA one char", [](TStreamStorage& s) { s.PutString(u"DATA", u"\u00E4"); },
       "08000000" "4400410054004100" "0200000000000000" "E400"},
      {"empty value", [](TStreamStorage& s) { s.PutString(u"DATA", u""); }, ""},
      {"empty names", [](TStreamStorage& s) {
         s.PutString(u"", u"x");
         s.PutInteger(u"", 1);
         s.PutBoolean(u"", true);
       }, ""},
  };
  // Each entry is a 4-byte name length, the UTF-16 name, an 8-byte value length and the value,
  // where an integer takes 4 bytes and a boolean 1. An empty value or an empty name writes
  // nothing. Every written entry is indexed at once, so ScanPos equals Size.
  for (const Case& c : cases) {
    TStreamStorage storage;
    c.write(storage);
    EXPECT_EQ(Hex(storage.Bytes()), c.bytes) << c.what;
    EXPECT_EQ(storage.ScanPos(), storage.Size()) << c.what;
  }
}

TEST(StreamStorage, SecondEntryOfANameIsRefusedAndNothingAppended) {
  TStreamStorage storage;
  storage.PutInteger(u"INDEX", 3);
  EXPECT_THROW_MSG(storage.PutInteger(u"INDEX", 5), std::runtime_error,
                   "Value with name \"INDEX\" already exists");
  EXPECT_THROW(storage.PutString(u"INDEX", u"x"), std::runtime_error);
  // The refused puts append nothing, leaving only the first INDEX entry of 4+10+8+4 = 26 bytes.
  EXPECT_EQ(storage.Size(), 26);
}

TEST(StreamStorage, WrittenValuesReadBackAndNamesAreCaseSensitive) {
  TStreamStorage storage;
  storage.PutString(u"COMMAND", u"DEFAULTFONT");
  storage.PutString(u"DATA", u"19");
  EXPECT_EQ(storage.GetString(u"DATA"), u"19");
  EXPECT_EQ(storage.GetString(u"COMMAND"), u"DEFAULTFONT");
  // A name differing only in case, or a missing name, gives empty text.
  EXPECT_EQ(storage.GetString(u"data"), u"");
  EXPECT_EQ(storage.GetString(u"MISSING"), u"");
}

// A received run: names unknown, scanned lazily and once.
TEST(StreamStorage, ReceivedRunIsScannedLazilyOnce) {
  TStreamStorage storage;
  std::string run = StringEntry(u"A", u"first") + StringEntry(u"B", u"middle") +
                    StringEntry(u"DATA", u"last");
  storage.Append(run.data(), run.size());
  storage.SetPosition(0);
  // Appended bytes stay unindexed until a lookup scans them.
  EXPECT_FALSE(storage.Indexed(u"A"));
  EXPECT_EQ(storage.GetString(u"DATA"), u"last");
  // Finding DATA, the last entry, scans the whole run and indexes A and B on the way, so later
  // lookups need no scan.
  EXPECT_EQ(storage.ScanPos(), storage.Size());
  EXPECT_TRUE(storage.Indexed(u"A"));
  EXPECT_TRUE(storage.Indexed(u"B"));
  EXPECT_EQ(storage.GetString(u"A"), u"first");  // answered from the index
  EXPECT_EQ(storage.GetString(u"B"), u"middle");
  EXPECT_EQ(storage.GetString(u"C"), u"");
}

TEST(StreamStorage, FirstEntryOfARepeatedNameWins) {
  TStreamStorage storage;
  std::string run = StringEntry(u"DATA", u"one") + StringEntry(u"X", u"x") + StringEntry(u"DATA", u"two");
  storage.Append(run.data(), run.size());
  EXPECT_EQ(storage.GetString(u"X"), u"x");
  // The X lookup already indexed the first DATA. The full scan for MISSING then meets the second
  // DATA but keeps the first.
  EXPECT_EQ(storage.GetString(u"DATA"), u"one");
  EXPECT_EQ(storage.GetString(u"MISSING"), u"");
  EXPECT_EQ(storage.GetString(u"DATA"), u"one");
}

// Runs no writer produces: the scan must stop at the broken entry without reading past the
// run or trusting its lengths, while entries before it stay readable.
TEST(StreamStorage, BrokenReceivedRunsYieldEmptyText) {
  const std::string good = StringEntry(u"A", u"ok");
  const std::string data = StringEntry(u"DATA", u"19,00");
  struct Case {
    const char* what;
    std::string run;
  } cases[] = {
      {"empty", ""},
      {"name length cut", good + std::string("\x08\x00", 2)},
      {"negative name length", good + LE(0xFFFFFFF0u, 4) + data},
      {"name longer than run", good + LE(0x7FFFFFFF, 4) + std::string("D\0", 2)},
      {"value length cut", good + LE(8, 4) + testing_support::Utf16(u"DATA") + std::string("\x0A\x00", 2)},
      {"negative value length", good + LE(8, 4) + testing_support::Utf16(u"DATA") + LE(~0ull, 8) + "1"},
      {"value longer than run", good + LE(8, 4) + testing_support::Utf16(u"DATA") + LE(1ull << 40, 8) + std::string("1\0", 2)},
      {"value cut short", good + data.substr(0, data.size() - 1)},
  };
  for (const Case& c : cases) {
    TStreamStorage storage;
    storage.Append(c.run.data(), c.run.size());
    // The scan stopped at the broken entry, and a repeated lookup must still give empty text.
    EXPECT_EQ(storage.GetString(u"DATA"), u"") << c.what;
    EXPECT_EQ(storage.GetString(u"DATA"), u"") << c.what << " (again)";
    if (!c.run.empty()) {
      // The good entry before the break stays readable.
      EXPECT_EQ(storage.GetString(u"A"), u"ok") << c.what;
    }
  }
}

TEST(StreamStorage, OddNameLengthTakesWholeUnits) {
  TStreamStorage storage;
  // A name length of 9 consumes 9 bytes, but the name is read as 4 whole units, "DATA". The value
  // length is read after the ninth byte, so B after the entry stays readable.
  std::string run = LE(9, 4) + testing_support::Utf16(u"DATA") + "!" + LE(2, 8) + std::string("x\0", 2) + StringEntry(u"B", u"b");
  storage.Append(run.data(), run.size());
  EXPECT_EQ(storage.GetString(u"DATA"), u"x");
  EXPECT_EQ(storage.GetString(u"B"), u"b");
}

TEST(MessageData, ReferenceCountAndInterfaces) {
  MessageRef message = NewMessage();
  auto* object = dynamic_cast<TMessageData*>(message.get());
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->RefCountValue(), 1);
  {
    MessageRef second = message;
    EXPECT_EQ(object->RefCountValue(), 2);
  }
  EXPECT_EQ(object->RefCountValue(), 1);

  void* found = nullptr;
  EXPECT_EQ(message->QueryInterface(IID_IMessageData, &found), S_OK);
  EXPECT_EQ(found, static_cast<void*>(message.get()));
  // A successful QueryInterface hands back the same object with one more reference, which the
  // Release below returns.
  EXPECT_EQ(object->RefCountValue(), 2);
  message->Release();
  TGUID other = IID_IMessageData;
  // Flipping one bit gives a different GUID, which yields E_NOINTERFACE, clears found and leaves
  // the count at 1.
  other.D1 ^= 1;
  EXPECT_EQ(message->QueryInterface(other, &found), E_NOINTERFACE);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(object->RefCountValue(), 1);

  std::string id = "x";
  message->GetID(id);
  // A new message has an empty ID, and GetID overwrites the stale text.
  EXPECT_EQ(id, "");
  message->SetID("abc");
  message->GetID(id);
  EXPECT_EQ(id, "abc");
  EXPECT_EQ(message->GetData().Size(), 0);
}

}  // namespace
}  // namespace exchange
