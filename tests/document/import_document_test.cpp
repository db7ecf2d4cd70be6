/*
 * Tests the JSON import document that TJSON builds through static setters and TJSONImport saves.
 * The expected texts pin the key order, the escaping, the skeleton of empty Parts and Adress, and
 * the release of the document after every write. Further tests cover the date-based file names,
 * the path delimiters, the failing saves and the spelling of the key constants.
 */
#include <gtest/gtest.h>

#include <string>

#include "document/json_const.h"
#include "document/json_import.h"
#include "platform/files.h"
#include "support/support.h"
#include "testing/assertions.h"
#include "testing/fake_clock.h"
#include "testing/memory_files.h"
#include "testing/scratch_folder.h"
#include "testing/test_files.h"

namespace document {
namespace {

class ImportDocumentTest : public ::testing::Test {
 protected:
  // TJSON holds one document for the whole process; discarding it on both sides keeps each test
  // from seeing another's parts.
  void SetUp() override { TJSON::Discard(); }
  void TearDown() override { TJSON::Discard(); }
  // A fresh folder, without the delimiter at its end.
  std::string TempRoot() { return scratch_.path().substr(0, scratch_.path().size() - 1); }
  // The flags appear in the saved text in this order of setting, after Parts and Adress.
  static void WriteFlags() {
    TJSON::SetFlag(kSectionOrder, "NettoPrices", true);
    TJSON::SetFlag(kSectionOrder, "TaxImport", false);
    TJSON::SetFlag(kSectionOrder, "UpdateParts", false);
    TJSON::SetFlag(kSectionOrder, "AppendMode", true);
  }
  static std::string Read(const std::string& path) { return testing_support::ReadBytes(path); }
  static std::string SendText() {
    std::string text;
    TJSON::Serialize("", soSendToHost, text);
    return text;
  }
  testing_support::ScratchFolder scratch_{"import"};
};

TEST_F(ImportDocumentTest, WorkedExampleOfAGaebRun) {
  TJSONImport import("", "");
  import.SetDescription("GAEB");
  WriteFlags();
  TJSON::AddPart();
  for (const char* key : {"TypLine", "Position", "Unit", "Quantity", "Description1", "Number",
                          "TaxRate", "Price"})
    TJSON::SetText(kSectionPart, key, "");
  TJSON::SetText(kSectionOrder, "HeaderText", "");
  // The "stale" value shows that Save replaces the text rather than appending to it.
  std::string text = "stale";
  import.Save("", soSendToHost, text);
  // Empty part values still write their keys. Adress is always one empty object here, and
  // Description follows the Order array.
  EXPECT_EQ(text,
            R"({"Order":[{"Parts":[{"TypLine":"","Position":"","Unit":"","Quantity":"",)"
            R"("Description1":"","Number":"","TaxRate":"","Price":""}],"Adress":[{}],)"
            R"("NettoPrices":true,"TaxImport":false,"UpdateParts":false,"AppendMode":true,)"
            R"("HeaderText":""}],"Description":"GAEB"})");
  // A save releases the document as Serialize does.
  EXPECT_FALSE(TJSON::HasDocument());
}

TEST_F(ImportDocumentTest, FlagsOnlyDocument) {
  TJSONImport import("C:\\dp", "prog");
  import.SetDescription("GAEB");
  WriteFlags();
  std::string text;
  import.Save("", soSendToHost, text);  // the paths play no part without soSaveFile
  EXPECT_EQ(text,
            R"({"Order":[{"Parts":[],"Adress":[{}],"NettoPrices":true,"TaxImport":false,)"
            R"("UpdateParts":false,"AppendMode":true}],"Description":"GAEB"})");
}

TEST_F(ImportDocumentTest, SectionsSelectTheirObjects) {
  // A part setter before any AddPart, and an unknown section 3, are both dropped; no "lost"
  // reaches the text.
  TJSON::SetText(kSectionPart, "Position", "lost");  // no part yet
  TJSON::SetText(3, "Position", "lost");
  TJSON::SetText(kSectionAddress, "Company", "M\xFCller & \"S\xF6hne\"");
  TJSON::AddPart();
  TJSON::SetText(kSectionPart, "Position", "1");
  TJSON::AddPart();
  TJSON::SetText(kSectionPart, "Position", "2");
  TJSON::SetText(kSectionPart, "LongText", std::string("a\\b\0c\x80", 6));
  TJSON::SetText(kSectionPart, "Position", "2.1");  // updated in place
  TJSON::SetText(kSectionOrder, "RessourceName", "r");
  // Parts keep the order of AddPart, and the order's own members follow Adress.
  EXPECT_EQ(SendText(),
            "{\"Order\":[{\"Parts\":[{\"Position\":\"1\"},"
            "{\"Position\":\"2.1\",\"LongText\":\"a\\\\b\\u0000c\\u20ac\"}],"
            "\"Adress\":[{\"Company\":\"M\xFCller & \\\"S\xF6hne\\\"\"}],\"RessourceName\":\"r\"}]}");
}

// Parts written at once as text come out as the same parts set member by member: the document
// text taking the written parts over, or copying them (a file written too, a part set between).
TEST_F(ImportDocumentTest, WrittenPartsAreThePartsTheirMembersMake) {
  const CompactText names[] = {CompactText(u"Position"), CompactText(u"LongText"),
                               CompactText(u"Unit")};
  // Every byte, alone and in runs long enough to be scanned sixteen at a time.
  std::string everyByte, everyByteTwice;
  for (int b = 0; b < 256; ++b) {
    everyByte += static_cast<char>(b);
    everyByteTwice += std::string(17, static_cast<char>(b)) + "ab";
  }
  // Values cycle by step index, i % 3. They include quotes, CR LF, control and high bytes, a
  // 3000-byte run ending in a backslash, and an empty unit.
  const std::string values[][3] = {
      {"01.0010", "Wand \"Nord\"\r\n/ \x80 \xE4\x01", "m2"},
      {std::string(3000, 'x') + "\\", everyByte, "St\xFC"},
      {everyByteTwice, "kurz", ""},
  };
  // Each step: a part written (W) or set member by member (S).
  for (const std::string steps : {"W", "WWW", "SWW", "WWSW", "WSWS"}) {
    // Each step sequence runs once for text only and once for a file plus text.
    for (const TSendOptions options : {soSendToHost, TSendOptions(soSaveFile | soSendToHost)}) {
      SCOPED_TRACE(steps + (options & soSaveFile ? " with a file" : ""));
      std::string texts[2];
      // Run 0 builds every part member by member. Run 1 writes the W steps with WritePart, and
      // both runs must give the same text.
      for (int written = 0; written < 2; ++written) {
        TJSONImport import("", "");
        import.SetDescription("GAEB");
        WriteFlags();
        TJSON::ExpectPartsText(written ? 100 : 0);
        for (size_t i = 0; i < steps.size(); ++i) {
          const std::string* v = values[i % 3];
          // S steps take the member path in both runs, mixing the two kinds of part in one
          // document.
          if (written && steps[i] == 'W') {
            const std::string_view views[] = {v[0], v[1], v[2]};
            TJSON::WritePart(names, views, 3);
          } else {
            TJSON::AddPart();
            for (int m = 0; m < 3; ++m)
              TJSON::SetText(kSectionPart, names[m].ToAnsi(), v[m]);
          }
        }
        TJSON::SetText(kSectionOrder, "HeaderText", "Kopf");
        const std::string file = TempRoot() + "doc.json";
        // Serialize releases the document, so the second run starts from an empty one.
        TJSON::Serialize(file, options, texts[written]);
      }
      EXPECT_EQ(texts[1], texts[0]);
    }
  }
}

TEST_F(ImportDocumentTest, SerializeReleasesTheDocumentEveryTime) {
  TJSON::SetFlag(kSectionOrder, "NettoPrices", true);
  EXPECT_TRUE(TJSON::HasDocument());
  EXPECT_NE(SendText(), "");
  EXPECT_FALSE(TJSON::HasDocument());
  // The first write released the document, so a second write gives an empty text.
  EXPECT_EQ(SendText(), "");  // nothing left to write

  // A file asked for without a name: nothing written, the document still released.
  TJSON::AddPart();
  std::string text = "stale";
  TJSON::Serialize("", soSaveFile, text);
  EXPECT_EQ(text, "");
  EXPECT_FALSE(TJSON::HasDocument());

  // A setter after a write starts a new, empty document.
  TJSON::SetText(kSectionPart, "Position", "x");
  // The part setter has no part to land on, so only the empty skeleton is written.
  EXPECT_EQ(SendText(), R"({"Order":[{"Parts":[],"Adress":[{}]}]})");
}

TEST_F(ImportDocumentTest, SerializeToFileAndText) {
  const std::string d(1, platform::PathDelimiter());
  // The sub folder does not exist yet; Read finding the file shows that Serialize creates it.
  const std::string path = TempRoot() + d + "sub" + d + "doc.json";
  TJSON::SetText(kSectionOrder, "HeaderText", "\xC4nderung");
  std::string text;
  TJSON::Serialize(path, soSaveFile | soSendToHost, text);
  EXPECT_EQ(text, "{\"Order\":[{\"Parts\":[],\"Adress\":[{}],\"HeaderText\":\"\xC4nderung\"}]}");
  // The file holds exactly the returned text, ANSI byte included.
  EXPECT_EQ(Read(path), text);
}

TEST_F(ImportDocumentTest, FailedSavesLeaveNoDocument) {
  const struct {
    const char* dpPath;
    const char* folder;
    const char* message;
  } cases[] = {
      {"C:\\dp", "", "ProgrammUIDFolderName fehlt!"},
      {"", "prog", "DPPath fehlt!"},
      // Neither path: the file name has no folder, so the folder step fails.
      {"", "", "Verzeichnis kann nicht erstellt werden"},
  };
  // Each case throws its message, and the document is released even then.
  for (const auto& c : cases) {
    TJSONImport import(c.dpPath, c.folder);
    import.SetDescription("GAEB");
    std::string text;
    EXPECT_THROW_MSG(import.Save("", soSaveFile | soSendToHost, text), std::exception, c.message);
    EXPECT_FALSE(TJSON::HasDocument()) << c.message;
  }
}

TEST_F(ImportDocumentTest, PathsGetTheirDelimiter) {
  const std::string d(1, platform::PathDelimiter());
  // A delimiter is appended to a non-empty path without one, never doubled, and not added to an
  // empty path.
  TJSONImport import("base", "prog" + d);
  EXPECT_EQ(import.DPPath(), "base" + d);
  EXPECT_EQ(import.ProgrammUIDFolderName(), "prog" + d);
  EXPECT_EQ(TJSONImport("", "").DPPath(), "");
  std::string path = "unchanged";
  // With no DPPath, ImportFolder leaves its argument untouched.
  TJSONImport("", "prog").ImportFolder(path);
  EXPECT_EQ(path, "unchanged");
}

// The file is named by the local date and time; a name taken gets [1], [2], ... before .json.
TEST_F(ImportDocumentTest, SaveNamesTheFileByDateAndAvoidsCollisions) {
  // The fake clock and the in-memory file system take the place of the real ones for this test.
  testing_support::FakeClock clock;
  testing_support::MemoryFileSystem files;
  clock.Advance(((1 * 60 + 2) * 60 + 3) * 1000 + 4);  // 11:02:03.004
  EXPECT_EQ(TJSONImport::DateFileName(""), "13.12.2026 11.02.03.json");
  EXPECT_EQ(TJSONImport::DateFileName("[3]"), "13.12.2026 11.02.03[3].json");

  const std::string d(1, platform::PathDelimiter());
  const std::string base = files.Path("dp");
  TJSONImport import(base, "prog");
  std::string folder;
  import.ImportFolder(folder);
  // The import folder is DPPath, then uniimport, files and the program folder, with a final
  // delimiter.
  EXPECT_EQ(folder, base + d + "uniimport" + d + "files" + d + "prog" + d);
  ASSERT_TRUE(support::FolderIsPresent(support::StripBackslash(folder)));

  // The bare name and [1] are taken, so Save must pick [2] and leave both files as they were.
  files.Put(folder + "13.12.2026 11.02.03.json", "taken");
  files.Put(folder + "13.12.2026 11.02.03[1].json", "taken");
  import.SetDescription("GAEB");
  std::string text;
  import.Save("", soSaveFile, text);
  // Without soSendToHost the text stays empty; only the file is written.
  EXPECT_EQ(text, "");
  EXPECT_EQ(files.Contents(folder + "13.12.2026 11.02.03[2].json"),
            R"({"Order":[{"Parts":[],"Adress":[{}]}],"Description":"GAEB"})");
  EXPECT_EQ(files.Contents(folder + "13.12.2026 11.02.03.json"), "taken");
  EXPECT_FALSE(TJSON::HasDocument());
}

TEST(KeyTable, GroupsInOrderAndSpelledAsTheHostExpects) {
  std::vector<std::string> joined;
  for (const char* k : UJSONConst::Structure::All) joined.push_back(k);
  for (const char* k : UJSONConst::Address::All) joined.push_back(k);
  for (const char* k : UJSONConst::Order::All) joined.push_back(k);
  for (const char* k : UJSONConst::Part::All) joined.push_back(k);
  // The table is the four groups joined in this order, with no key left out or added.
  ASSERT_EQ(joined.size(), UJSONConst::Table.size());
  for (size_t i = 0; i < joined.size(); ++i) EXPECT_EQ(joined[i], UJSONConst::Table[i]);
  EXPECT_STREQ(UJSONConst::Structure::Adress, "Adress");
  EXPECT_STREQ(UJSONConst::Order::RessourceName, "RessourceName");
  EXPECT_STREQ(UJSONConst::Order::ReferenzText, "ReferenzText");
  EXPECT_STREQ(UJSONConst::Order::ReferenzDate, "ReferenzDate");
  EXPECT_STREQ(UJSONConst::Order::Human_Creator, "Human.Creator");
  EXPECT_STREQ(UJSONConst::Address::L10, "L10");
  EXPECT_STREQ(UJSONConst::Part::L2, "L2");
}

// The import writes its keys only through these constants: a slip here would reach the host.
TEST(KeyTable, KeysTheImportWrites) {
  struct {
    const char* constant;
    const char* spelled;
  } cases[] = {
      {UJSONConst::Part::TypLine, "TypLine"},
      {UJSONConst::Part::Position, "Position"},
      {UJSONConst::Part::Unit, "Unit"},
      {UJSONConst::Part::Quantity, "Quantity"},
      {UJSONConst::Part::Description1, "Description1"},
      {UJSONConst::Part::Number, "Number"},
      {UJSONConst::Part::TaxRate, "TaxRate"},
      {UJSONConst::Part::Price, "Price"},
      {UJSONConst::Part::LongText, "LongText"},
      {UJSONConst::Order::NettoPrices, "NettoPrices"},
      {UJSONConst::Order::HeaderText, "HeaderText"},
      {UJSONConst::Import::TaxImport, "TaxImport"},
      {UJSONConst::Import::UpdateParts, "UpdateParts"},
      {UJSONConst::Import::AppendMode, "AppendMode"},
      {UJSONConst::Import::Description, "Description"},
  };
  // Each constant must be spelled exactly as the host reads it.
  for (const auto& c : cases) EXPECT_STREQ(c.constant, c.spelled);
}

}  // namespace
}  // namespace document
