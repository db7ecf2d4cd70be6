// The tests' JSON reader: strict where the writer's output is checked, faithful where a
// document's texts are compared.
#include "testing/json_reader.h"

#include <gtest/gtest.h>

namespace testing_support {
namespace {

TEST(JsonReader, ChecksTheCompactGrammar) {
  // Each case says what the compact check and the lenient read should each make of the same text.
  struct Case {
    std::string text;
    bool json;     // IsJson: compact
    bool readable; // ReadJson: blanks allowed
  } cases[] = {
      {"{\"a\":[1,-2.5e+3,true,false,null,\"x\"]}", true, true},
      {"\"\xE4\\u00e4\\/\"", true, true},
      {"{ \"a\" : [ 1 ] }\n", false, true},
      {"{\"a\":1,}", false, false},
      {"[1] [2]", false, false},
      {"\"\\x\"", false, false},
      {"\"\\u00g4\"", false, false},
      {"\"a\nb\"", false, false},
      {"01.", false, false},
      {"{\"a\"}", false, false},
      {std::string(202, '[') + std::string(202, ']'), false, false},
      {std::string(201, '[') + std::string(201, ']'), true, true},
  };
  for (const Case& c : cases) {
    // The trace is cut to 40 bytes so the deep nesting cases stay readable.
    SCOPED_TRACE(c.text.substr(0, 40));
    EXPECT_EQ(IsJson(c.text), c.json);
    EXPECT_EQ(ReadJson(c.text).has_value(), c.readable);
  }
}

TEST(JsonReader, TextsComeBackInAnsi) {
  const std::vector<JsonValue> parts = DocumentParts(
      "{\"Order\":[{\"Parts\":[{\"Description1\":\"Ma\\u00dfe \\\"\xE4\\\"\\r\\n\\t\\\\\"},"
      "{\"Description1\":\"\\u20ac\",\"Quantity\":\"1,5\"}]}]}");
  ASSERT_EQ(parts.size(), 2u);
  // The literal is split after \xDF so the hex escape does not swallow the following 'e'.
  EXPECT_EQ(parts[0].Text("Description1"), "Ma\xDF" "e \"\xE4\"\r\n\t\\");
  EXPECT_EQ(parts[1].Text("Description1"), "\x80");
  EXPECT_EQ(parts[1].Text("Quantity"), "1,5");
  EXPECT_EQ(parts[1].Text("Price"), "");
  // An empty Order array has no Order[0], so there are no parts.
  EXPECT_TRUE(DocumentParts("{\"Order\":[]}").empty());
  EXPECT_TRUE(DocumentParts("not json").empty());
}

}  // namespace
}  // namespace testing_support
