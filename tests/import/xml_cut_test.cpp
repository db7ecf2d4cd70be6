// A GAEB DA XML file cut off anywhere is refused as damaged, on every system: the read ends,
// whatever the parser meets last (text, blanks, a comment, half a tag).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "import/data_line_stack.h"
#include "import/xml_reader.h"
#include "testing/test_files.h"

namespace import {
namespace {

namespace fs = std::filesystem;

// The message for the cut file; "accepted" when the reader took it.
std::string Message(std::string_view bytes) {
  TDXFDataStack stack;
  std::vector<std::string> header;
  try {
    CollectGAEBXML(stack, bytes, header);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "accepted";
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Where to cut a document: spread over it, right after the root's start tag (and after the
// blanks that follow it), after the first comment, and at the end of a run of blanks near each
// spread place. Every cut lies before the root's end tag.
std::vector<size_t> CutPlaces(const std::string& bytes) {
  std::set<size_t> cuts;
  const size_t end = bytes.rfind("</");
  const size_t root = bytes.find("<GAEB");
  if (end == std::string::npos || root == std::string::npos) return {};
  const size_t afterRoot = bytes.find('>', root) + 1;
  cuts.insert(afterRoot);
  size_t blanks = afterRoot;
  while (blanks < end && IsBlank(bytes[blanks])) ++blanks;
  cuts.insert({afterRoot + 1, afterRoot + 2, blanks});
  if (size_t comment = bytes.find("-->"); comment != std::string::npos) cuts.insert(comment + 3);
  constexpr size_t kSpread = 20;
  for (size_t k = 1; k < kSpread; ++k) {
    const size_t at = end / kSpread * k;
    cuts.insert(at);
    size_t run = bytes.find_first_of(" \t\r\n", at);
    while (run < end && IsBlank(bytes[run])) ++run;
    if (run < end) cuts.insert(run);
  }
  std::vector<size_t> places;
  std::copy_if(cuts.begin(), cuts.end(), std::back_inserter(places),
               [end](size_t at) { return at > 0 && at < end; });
  return places;
}

long Lines(std::string_view bytes) {
  long lines = 1;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')))
      ++lines;
  }
  return lines;
}

// The malformed message with a line within the cut file and a column.
void ExpectDamaged(std::string_view bytes, const std::string& what) {
  const std::string got = Message(bytes);
  const std::string head = "Die GAEB-XML-Datei ist fehlerhaft (Zeile ";
  ASSERT_EQ(got.substr(0, head.size()), head) << what << ": " << got;
  long line = 0, column = 0;
  char close = 0;
  ASSERT_EQ(std::sscanf(got.c_str() + head.size(), "%ld, Spalte %ld%c", &line, &column, &close), 3)
      << what << ": " << got;
  EXPECT_EQ(close, ')') << what << ": " << got;
  EXPECT_GE(line, 1) << what << ": " << got;
  EXPECT_LE(line, Lines(bytes)) << what << ": " << got;
  EXPECT_GE(column, 1) << what << ": " << got;
}

// The smallest case: the declaration, the root's start tag, two blanks.
TEST(XMLCut, AfterTheRootStartTagAndBlanks) {
  ExpectDamaged(testing_support::FixtureBytes("cut_after_root.x83"), "cut_after_root.x83");
}

TEST(XMLCut, EveryCutOfTheCorpusIsDamaged) {
  const fs::path folder = fs::path(GAEB_CORPUS) / "gaebxml";
  if (!fs::is_directory(folder))
    GTEST_SKIP() << "no corpus at " << folder << "; configure GAEB_CORPUS_DIR";
  size_t files = 0, cuts = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const std::string bytes = testing_support::ReadBytes(entry.path());
    const std::vector<size_t> places = CutPlaces(bytes);
    EXPECT_GT(places.size(), 20u) << entry.path().filename();
    ++files;
    for (size_t at : places) {
      ExpectDamaged(std::string_view(bytes).substr(0, at),
                    entry.path().filename().string() + " cut at " + std::to_string(at));
      ++cuts;
    }
  }
  EXPECT_GT(files, 0u);
  std::printf("%zu cuts of %zu files\n", cuts, files);
}

}  // namespace
}  // namespace import
