// One bill in two file forms: the host must get the same positions whichever form it came in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "json_table.h"
#include "stub_session.h"
#include "support/support.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

struct Part {
  std::string typLine, position, unit, quantity, shortText, price, longText;
};

std::vector<Part> ImportParts(const fs::path& file) {
  const auto r = platform::RunProcess(Program(GAEB2JSON), {file.string(), "--taxh", "19"});
  EXPECT_EQ(r.exitCode, 0) << file.string() << ": " << r.err;
  std::vector<Part> parts;
  const auto doc = stub::ParseJson(r.out);
  if (!doc) {
    ADD_FAILURE() << file.string() << ": no JSON";
    return parts;
  }
  const stub::JsonValue* order = doc->Member("Order");
  if (order == nullptr || order->items.empty()) return parts;
  const stub::JsonValue* list = order->items[0].Member("Parts");
  if (list == nullptr) return parts;
  for (const stub::JsonValue& p : list->items) {
    auto text = [&p](const char* key) {
      const stub::JsonValue* v = p.Member(key);
      return v ? v->text : std::string();
    };
    parts.push_back({text("TypLine"), text("Position"), text("Unit"), text("Quantity"),
                     text("Description1"), text("Price"), text("LongText")});
  }
  return parts;
}

// Exporters pad ordinal numbers with zeros or blanks: the pieces agree as numbers.
std::vector<long long> Pieces(const std::string& position) {
  std::vector<long long> pieces;
  size_t start = 0;
  while (start <= position.size()) {
    size_t end = position.find('.', start);
    if (end == std::string::npos) end = position.size();
    const std::string piece = support::Trim(position.substr(start, end - start));
    if (!piece.empty()) pieces.push_back(std::strtoll(piece.c_str(), nullptr, 10));
    start = end + 1;
  }
  return pieces;
}

long double Number(const std::string& text) {
  return support::TextToFloatOrZero(support::Trim(text), platform::DecimalSeparator());
}

bool IsRemark(const Part& p) {
  return p.typLine == "-" && p.position.empty() &&
         !(support::Trim(p.shortText).empty() && support::Trim(p.longText).empty());
}

std::vector<Part> Positions(const std::vector<Part>& parts) {
  std::vector<Part> out;
  for (const Part& p : parts)
    if (p.typLine.empty()) out.push_back(p);
  return out;
}

size_t Remarks(const std::vector<Part>& parts) {
  size_t n = 0;
  for (const Part& p : parts) n += IsRemark(p);
  return n;
}

class FormPair : public testing::TestWithParam<const char*> {};

TEST_P(FormPair, GAEB90AndTaggedAgree) {
  const fs::path corpus = fs::path(Program(GAEB_CORPUS));
  const fs::path d83 = corpus / "gaeb90" / (std::string(GetParam()) + ".D83");
  const fs::path p83 = corpus / "gaeb2000" / (std::string(GetParam()) + ".P83");
  if (!fs::is_regular_file(d83) || !fs::is_regular_file(p83))
    GTEST_SKIP() << "no corpus pair at " << corpus.string();
  const std::vector<Part> fixedParts = ImportParts(d83);
  const std::vector<Part> taggedParts = ImportParts(p83);
  const std::vector<Part> fixed = Positions(fixedParts);
  const std::vector<Part> tagged = Positions(taggedParts);
  ASSERT_FALSE(fixed.empty());
  ASSERT_EQ(fixed.size(), tagged.size());
  for (size_t i = 0; i < fixed.size(); ++i) {
    const Part& a = fixed[i];
    const Part& b = tagged[i];
    SCOPED_TRACE("position " + std::to_string(i) + ": " + a.position + " / " + b.position);
    EXPECT_EQ(Pieces(a.position), Pieces(b.position));
    EXPECT_EQ(Number(a.quantity), Number(b.quantity)) << a.quantity << " / " << b.quantity;
    EXPECT_EQ(Number(a.price), Number(b.price)) << a.price << " / " << b.price;
    EXPECT_EQ(support::Trim(a.unit), support::Trim(b.unit));
    EXPECT_EQ(a.shortText, b.shortText);
  }
  EXPECT_EQ(Remarks(fixedParts), Remarks(taggedParts));
}

INSTANTIATE_TEST_SUITE_P(Corpus, FormPair,
                         testing::Values("ddrews__LV_Los01", "ddrews__LV_Los02"),
                         [](const auto& info) { return std::string(info.param).substr(8); });

}  // namespace
}  // namespace e2e
