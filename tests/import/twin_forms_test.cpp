// One small bill in the three file forms, made for this test: the readers must give the same
// entries whichever form it came in, without the external corpus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/data_line_stack.h"
#include "import/gaeb90_reader.h"
#include "import/tagged_reader.h"
#include "import/xml_reader.h"
#include "platform/locale.h"
#include "support/support.h"
#include "testing/test_files.h"

namespace import {
namespace {

struct Bill {
  TDXFDataStack stack;
  std::vector<std::string> header;
};

// Exporters pad ordinal numbers and write numbers their own way: pieces and amounts agree as
// numbers, texts with their whitespace collapsed.
std::vector<long long> Pieces(const std::string& position) {
  std::vector<long long> pieces;
  for (size_t start = 0; start <= position.size();) {
    size_t end = position.find('.', start);
    if (end == std::string::npos) end = position.size();
    const std::string piece = support::Trim(position.substr(start, end - start));
    if (!piece.empty()) pieces.push_back(std::stoll(piece));
    start = end + 1;
  }
  return pieces;
}

long double Number(const std::string& text) {
  return support::TextToFloatOrZero(support::Trim(text), platform::DecimalSeparator());
}

std::string Collapsed(const std::string& text) {
  std::string out;
  for (const char c : text) {
    const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
    if (blank && (out.empty() || out.back() == ' ')) continue;
    out += blank ? ' ' : c;
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

TEST(TwinForms, ThreeReadersAgree) {
  Bill fixed, tagged, xml;
  for (Bill* bill : {&fixed, &tagged, &xml}) bill->stack.TaxRate = 19;
  CollectGAEB90(fixed.stack, testing_support::FixtureBytes("twin.d83"), fixed.header);
  CollectTaggedGAEB(tagged.stack, testing_support::FixtureBytes("twin.p83"), tagged.header);
  CollectGAEBXML(xml.stack, testing_support::FixtureBytes("twin.x83"), xml.header);

  ASSERT_EQ(fixed.stack.Count(), 9u);
  for (const Bill* other : {&tagged, &xml}) {
    ASSERT_EQ(other->stack.Count(), fixed.stack.Count());
    for (size_t i = 0; i < fixed.stack.Count(); ++i) {
      const TDataLineStack& a = fixed.stack[i];
      const TDataLineStack& b = other->stack[i];
      SCOPED_TRACE(a.Position + " / " + b.Position);
      EXPECT_EQ(a.TypLine, b.TypLine);
      EXPECT_EQ(Pieces(a.Position), Pieces(b.Position));
      EXPECT_EQ(Number(a.Quantity), Number(b.Quantity)) << a.Quantity << " / " << b.Quantity;
      EXPECT_EQ(Number(a.Price), Number(b.Price)) << a.Price << " / " << b.Price;
      EXPECT_EQ(support::Trim(a.Unit), support::Trim(b.Unit));
      EXPECT_EQ(support::Trim(a.ShortText), support::Trim(b.ShortText));  // as written
      EXPECT_EQ(Collapsed(a.LongText), Collapsed(b.LongText));
      EXPECT_EQ(a.TaxRate, b.TaxRate);
    }
    ASSERT_FALSE(other->header.empty());
    EXPECT_EQ(support::Trim(other->header.front()), support::Trim(fixed.header.front()));
  }
  // The alternative (01.02.0030) and the contingency without total (02.01.0020) are priced
  // lines outside the total in every form; the base position beside the alternative counts.
  for (const Bill* bill : {&fixed, &tagged, &xml}) {
    std::vector<std::vector<long long>> outside;
    for (size_t i = 0; i < bill->stack.Count(); ++i) {
      const TDataLineStack& entry = bill->stack[i];
      if (entry.TypLine == "-" && !entry.Price.empty()) outside.push_back(Pieces(entry.Position));
    }
    EXPECT_EQ(outside, (std::vector<std::vector<long long>>{{1, 2, 30}, {2, 1, 20}}));
  }
  // The texts arrive whole, umlauts included, in every form.
  EXPECT_EQ(xml.stack[7].ShortText, "T\xFCr\xF6" "ffnung herstellen");
  EXPECT_EQ(Collapsed(tagged.stack[2].LongText), "Oberboden im Baufeld abtragen, seitlich lagern.");
}

}  // namespace
}  // namespace import
