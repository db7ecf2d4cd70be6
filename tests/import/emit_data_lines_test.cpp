// The entries a reader collected, written as parts of the import document.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "document/json_import.h"
#include "import/data_line_stack.h"

namespace import {
namespace {

// The parts array of the document the entries make, as the host receives it.
std::string PartsOf(const TDataLineStack& entry) {
  TDXFDataStack stack;
  stack.Push(std::make_unique<TDataLineStack>(entry));
  EmitDataLines(stack);
  std::string text;
  document::TJSON::Serialize("", document::soSendToHost, text);
  const size_t from = text.find('[', text.find("\"Parts\"")) + 1;
  return text.substr(from, text.find("],\"Adress\"") - from);
}

std::string Part(const std::string& members) {
  return "{\"TypLine\":\"\",\"Position\":\"01.0010\",\"Unit\":\"m2\",\"Quantity\":\"1,5\"," +
         members + "}";
}

TEST(EmitDataLines, OnePartPerEntry) {
  const TDataLineStack base{"", "01.0010", "1,5", "m2", "", "", "", "19,00", "2,50"};
  auto with = [&base](std::string shortText, std::string longText) {
    TDataLineStack e = base;
    e.ShortText = std::move(shortText);
    e.LongText = std::move(longText);
    return e;
  };
  const std::string tail = "\"Number\":\"\",\"TaxRate\":\"19,00\",\"Price\":\"2,50\"";
  const struct {
    const char* name;
    TDataLineStack entry;
    std::string part;
  } cases[] = {
      {"long_text_beside_the_short_one", with("Kurz", "Lang"),
       Part("\"Description1\":\"Kurz\"," + tail + ",\"LongText\":\"Lang\"")},
      // A long text equal to the short text is left out; an empty one beside a short text
      // differs from it and is sent empty.
      {"empty_long_text_beside_a_short_one_sent_empty", with("Kurz", ""),
       Part("\"Description1\":\"Kurz\"," + tail + ",\"LongText\":\"\"")},
      {"long_text_equal_to_short_text_left_out", with("Gleich", "Gleich"),
       Part("\"Description1\":\"Gleich\"," + tail)},
      {"both_empty", with("", ""), Part("\"Description1\":\"\"," + tail)},
      {"short_text_trimmed", with("  Kurz \t", "Kurz"), Part("\"Description1\":\"Kurz\"," + tail)},
      {"short_text_flattened_from_rtf", with("{\\rtf1\\ansi Wand\\par}", "Wand"),
       Part("\"Description1\":\"Wand\"," + tail)},
      {"line_ends_and_quotes_escaped", with("a \"b\"", "x\r\ny"),
       Part("\"Description1\":\"a \\\"b\\\"\"," + tail + ",\"LongText\":\"x\\r\\ny\"")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PartsOf(c.entry), c.part) << c.name;
    document::TJSON::Discard();
  }
}

}  // namespace
}  // namespace import
