// gaeb2json: the same import without the host, its exit statuses, and the public sample files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/process.h"
#include "stub_session.h"
#include "support/support.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Starts the built gaeb2json with these arguments and hands back its exit code and captured
// output; every check below goes through it.
platform::ProcessResult Convert(const std::vector<std::string>& args) {
  return platform::RunProcess(ProgramPath(GAEB2JSON), args);
}

TEST(Gaeb2Json, ExitStatuses) {
  // The output is compared byte for byte with a stored fixture, so the tax rate and the decimal
  // separator are passed explicitly rather than left to the machine's regional settings.
  const auto ok = Convert({Fixture("sample.d83"), "--taxh", "19", "--decimal-separator", ","});
  EXPECT_EQ(ok.exitCode, 0);
  EXPECT_EQ(ok.err, "");
  EXPECT_EQ(ok.out, ReadBytes(Fixture("sample.d83.json")));

  const auto xml = Convert({Fixture("sample.x83"), "--xml", "--taxh", "19"});
  EXPECT_EQ(xml.exitCode, 0);
  EXPECT_EQ(xml.out, ReadBytes(Fixture("sample.x83.json")));
  // The same XML file without --xml is refused with exit 1.
  EXPECT_EQ(Convert({Fixture("sample.x83")}).exitCode, 1);  // XML only when asked for

  // Each of these inputs is refused with exit 1, yet a document is still printed: its parts list
  // is empty and it has no header text.
  for (const char* name : {"refused.x83", "not_gaeb.pdf", "not_gaeb.txt", "empty.d83"}) {
    const auto refused = Convert({Fixture(name)});
    EXPECT_EQ(refused.exitCode, 1) << name;
    EXPECT_EQ(refused.err, "GAEB Importer: Format nicht unterst\xFCtzt.\n") << name;
    EXPECT_NE(refused.out.find("\"Parts\":[]"), std::string::npos) << name;
    EXPECT_EQ(refused.out.find("HeaderText"), std::string::npos) << name;
  }
  // Cut after the root's start tag: damaged, and the read ends.
  const auto cut = Convert({Fixture("cut_after_root.x83"), "--xml"});
  EXPECT_EQ(cut.exitCode, 1);
  EXPECT_EQ(cut.err, "GAEB Importer: Die GAEB-XML-Datei ist fehlerhaft (Zeile 2, Spalte 57).\n");

  // A missing file, no arguments, an unknown option, an option without its value, a two-character
  // separator and an empty fixture name all exit 2 and print nothing. The refused files above exit
  // 1 and still print.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {Fixture("missing.d83")}, {}, {Fixture("sample.d83"), "--bogus"},
           {Fixture("sample.d83"), "--taxh"}, {Fixture("sample.d83"), "--decimal-separator", ",,"},
           {Fixture("")}}) {
    const auto bad = Convert(args);
    // The last argument labels a failing case; the empty argument list gets "".
    EXPECT_EQ(bad.exitCode, 2) << (args.empty() ? "" : args.back());
    EXPECT_EQ(bad.out, "");
    EXPECT_NE(bad.err, "");
  }
  const auto help = Convert({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("usage: gaeb2json"), std::string::npos);
  EXPECT_NE(help.out.find("--xml"), std::string::npos);
}

TEST(Gaeb2Json, DefaultsAndOptions) {
  // Without --taxh the rate is empty as when the host does not answer.
  const auto plain = Convert({Fixture("sample.d83"), "--decimal-separator", "."});
  // With no --taxh, the tax rate comes out as "00.00", and the separator is the "." asked for.
  EXPECT_NE(plain.out.find("\"TaxRate\":\"00.00\""), std::string::npos);
  // The file's first price field is read whatever the system's notation, then written in it.
  EXPECT_NE(plain.out.find("\"Price\":\"000000018.450\""), std::string::npos);
  EXPECT_NE(plain.out.find("\"Quantity\":\"00000125.500\""), std::string::npos);
  const auto utf8 = Convert({Fixture("sample.d83"), "--utf8"});
  // The literal is split so the hex escape stops before "ffnung"; otherwise "ff" would be read as
  // more hex digits of the escape.
  EXPECT_NE(utf8.out.find("T\xC3\xBCr\xC3\xB6" "ffnung"), std::string::npos);
  const auto ansi = Convert({Fixture("sample.d83")});
  // Without --utf8, the same word comes out with one byte per letter instead of two.
  EXPECT_NE(ansi.out.find("T\xFCr\xF6" "ffnung"), std::string::npos);
}

// Imports every regular file in one corpus subfolder and skips the test when that folder is
// absent.
void ImportsEveryCorpusFile(const std::string& folder) {
  const fs::path dir = fs::path(ProgramPath(GAEB_CORPUS)) / folder;
  if (!fs::is_directory(dir))
    GTEST_SKIP() << "no corpus at " << dir.string() << "; configure GAEB_CORPUS_DIR";
  int files = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    ++files;
    const auto r = Convert({entry.path().string(), "--taxh", "19"});
    EXPECT_EQ(r.exitCode, 0) << entry.path().string() << ": " << r.err;
    // Each file must yield at least one part, not the empty list that a refused file gets.
    EXPECT_NE(r.out.find("\"Parts\":[{\"TypLine\""), std::string::npos) << entry.path().string();
    EXPECT_NE(r.out.find("\"HeaderText\":"), std::string::npos) << entry.path().string();
  }
  // A folder with no files fails here instead of passing silently.
  EXPECT_GT(files, 0);
}

TEST(Gaeb2Json, CorpusGAEB90) { ImportsEveryCorpusFile("gaeb90"); }
TEST(Gaeb2Json, CorpusTagged) { ImportsEveryCorpusFile("gaeb2000"); }

}  // namespace
}  // namespace e2e
