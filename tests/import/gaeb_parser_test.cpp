// The GAEB importer in-process, with the host replaced: format detection, settings, the
// document that would be sent, and the messages shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/json_import.h"
#include "import/data_line_stack.h"
#include "import/gaeb_parser.h"
#include "platform/locale.h"
#include "testing/import_run.h"
#include "testing/memory_files.h"
#include "testing/test_files.h"

namespace import {
namespace {

using testing_support::TestParser;
// Settings from the table, the document kept: no service behind the importer.
constexpr auto kInProcess = TestParser::Host::InProcess;

class GAEBParser : public testing::Test {
 protected:
  void SetUp() override {
    platform::OverrideDecimalSeparator(',');
  }
  void TearDown() override {
    platform::OverrideDecimalSeparator(0);
    document::TJSON::Discard();
  }
  std::string File(const std::string& name, const std::string& bytes) {
    return files_.Put(files_.Path(name), bytes);
  }
  // Runs one import as the launcher does and returns what was sent ("" when nothing).
  std::string Run(TestParser& parser, const std::string& path) {
    parser.Execute(path, "GAEB", 0, 1);
    EXPECT_LE(parser.sent.size(), 1u);
    return parser.sent.empty() ? std::string() : parser.sent.front();
  }
  // The files in memory: the importer reads them through the seam like any other.
  testing_support::MemoryFileSystem files_;
};

const std::string kHead = "{\"Order\":[{\"Parts\":[";
const std::string kFlags =
    "],\"Adress\":[{}],\"NettoPrices\":true,\"TaxImport\":false,\"UpdateParts\":false,"
    "\"AppendMode\":true";
const std::string kTail = "}],\"Description\":\"GAEB\"}";

TEST_F(GAEBParser, XmlIsRefusedAndTheBareDocumentStillSent) {
  TestParser parser(kInProcess);
  const std::string sent = Run(parser, File("a.x83", "<?xml version=\"1.0\"?>\r\n<GAEB/>"));
  EXPECT_EQ(parser.messages, std::vector<std::string>{"Format nicht unterst\xFCtzt."});
  EXPECT_EQ(sent, kHead + kFlags + kTail);
  EXPECT_EQ(parser.FormatKind, 2);
}

// A file that announces no form and holds no GAEB 90 record is refused as XML is without the
// switch: the same message, the same document without parts. One record anywhere makes it a
// GAEB 90 file, read as ever.
TEST_F(GAEBParser, FileWithoutAnyFormIsRefused) {
  const struct {
    const char* what;
    std::string bytes;
    bool refused;
  } cases[] = {
      {"empty", "", true},
      {"only line ends", "\r\n\r\n", true},
      {"PDF", std::string("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<< /Type /Catalog >>\nendobj\n") +
                  std::string(3, '\0') + "\n%%EOF\n",
       true},
      // A PDF's object lines start like records; its signature says what it is.
      {"PDF with record-like lines",
       "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n21 0 obj\n<< /Length 3 >>\nendobj\n11 0 obj\n%%EOF\n", true},
      {"packed office file", std::string("PK\x03\x04\x14\0\x06\0", 8) + "\n21 0\n", true},
      {"old office file",
       std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0", 10) + "\n01Projekt\n", true},
      {"letter", "Sehr geehrte Damen und Herren,\r\nanbei das LV.\r\n", true},
      {"record type not read", "99 nothing\r\n05 nor this\r\nT2 nor this\r\n", true},
      {"one character", "0", true},
      {"a record on a later line", "Sehr geehrte Damen und Herren,\r\n01Projekt\r\n", false},
      {"a bare record type", "T9", false},
      {"after a CR", "x\r26Text", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestParser parser(kInProcess);
    const std::string sent = Run(parser, File("f.d83", c.bytes));
    if (c.refused) {
      EXPECT_EQ(parser.messages, std::vector<std::string>{"Format nicht unterst\xFCtzt."});
      EXPECT_EQ(sent, kHead + kFlags + kTail);
      EXPECT_EQ(parser.FormatKind, kFormatNotGAEB);
    } else {
      EXPECT_TRUE(parser.messages.empty());
      EXPECT_NE(sent.find("\"HeaderText\":"), std::string::npos);
      EXPECT_EQ(parser.FormatKind, kFormatGAEB90);
    }
    EXPECT_EQ(parser.asked, (std::vector<std::string>{"DEFAULTFONT", "TAXH"}));
  }
}

// A file cut by another program while it is read: every form says so, and no entry read before
// the cut reaches the host, although the readers of two forms write their entries into the
// document as they go.
TEST_F(GAEBParser, FileCutWhileReadSendsNoParts) {
  for (const char* name : {"twin.d83", "twin.p83", "twin.x83"}) {
    SCOPED_TRACE(name);
    TestParser parser(kInProcess);
    parser.AcceptXML = true;
    const std::string path = File(name, testing_support::FixtureBytes(name));
    files_.CutWhileRead(path);
    const std::string sent = Run(parser, path);
    EXPECT_EQ(parser.messages,
              std::vector<std::string>{"Datei \"" + path +
                                       "\" kann nicht ge\xF6" "ffnet werden. Die Datei wurde w\xE4"
                                       "hrend des Lesens gek\xFCrzt."});
    EXPECT_EQ(sent, kHead + kFlags + kTail);
  }
}

TEST_F(GAEBParser, MissingFileOrFolderDoesNothing) {
  for (const std::string& path : {std::string(), files_.Path("none.d83"), files_.Path("")}) {
    TestParser parser(kInProcess);
    EXPECT_EQ(Run(parser, path), "");
    EXPECT_TRUE(parser.asked.empty());
    EXPECT_TRUE(parser.messages.empty());
  }
}

TEST_F(GAEBParser, MarkerMustMatchCaseAndStandOnTheFirstLine) {
  for (const std::string& text : {std::string("#BEGIN[GAEB]\r\n01x\r\n"),
                                  std::string("01x\r\n#begin[GAEB]\r\n"),
                                  std::string("<?XML version\r\n01x\r\n")}) {
    TestParser parser(kInProcess);
    Run(parser, File("m.d83", text));
    EXPECT_EQ(parser.FormatKind, 0) << text;
    EXPECT_TRUE(parser.messages.empty());
  }
}

TEST_F(GAEBParser, TaxRateFromTheSetting) {
  struct {
    const char* taxh;
    char separator;
    const char* expected;
  } cases[] = {{"19", ',', "19,00"}, {"7", ',', "07,00"},  {"", ',', "00,00"},
               {"abc", ',', "00,00"}, {"19,5", ',', "19,50"}, {"19", '.', "19.00"},
               {"19,5", '.', "00.00"}, {"19.5", '.', "19.50"}};
  for (const auto& c : cases) {
    platform::OverrideDecimalSeparator(c.separator);
    TestParser parser(kInProcess);
    parser.settings["TAXH"] = c.taxh;
    const std::string sent = Run(parser, File("t.d83", "21010200101\r\n1101 N Gruppe\r\n"));
    EXPECT_NE(sent.find("\"TaxRate\":\"" + std::string(c.expected) + "\""), std::string::npos)
        << c.taxh << " " << c.separator << ": " << sent;
    // The group heading carries no rate.
    EXPECT_NE(sent.find("\"TypLine\":\"-\",\"Position\":\"01\",\"Unit\":\"\",\"Quantity\":\"\","
                        "\"Description1\":\"Gruppe\",\"Number\":\"\",\"TaxRate\":\"\""),
              std::string::npos)
        << sent;
  }
}

}  // namespace
}  // namespace import
