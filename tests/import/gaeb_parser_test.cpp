// The GAEB importer in-process, with the host replaced: format detection, settings, the
// document that would be sent, and the messages shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/json_import.h"
#include "import/gaeb_parser.h"
#include "platform/locale.h"
#include "testing/import_run.h"
#include "testing/memory_files.h"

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

TEST_F(GAEBParser, EmptyFileIsGAEB90WithoutParts) {
  TestParser parser(kInProcess);
  EXPECT_EQ(Run(parser, File("e.d83", "")), kHead + kFlags + ",\"HeaderText\":\"\"" + kTail);
  EXPECT_TRUE(parser.messages.empty());
  EXPECT_EQ(parser.asked, (std::vector<std::string>{"DEFAULTFONT", "TAXH"}));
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
  for (const std::string& text : {std::string("#BEGIN[GAEB]\r\n"), std::string("01x\r\n#begin[GAEB]\r\n"),
                                  std::string("<?XML version\r\n")}) {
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
