// The one JSON reader of the tests: a strict check of the compact text the document writer
// produces, and the values of a document for the tests that compare what was sent.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

struct JsonMember;

struct JsonValue {
  enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
  std::string text;  // strings in ANSI, numbers and booleans as written
  std::vector<JsonValue> items;
  std::vector<JsonMember> members;  // in the order written
  // The first member of that name; nullptr when there is none.
  const JsonValue* Member(const std::string& name) const;
  // The member's text; empty when there is none.
  std::string Text(const std::string& name) const;
};

struct JsonMember {
  std::string key;
  JsonValue value;
};

// The one value the whole text holds (blanks between tokens allowed); none when the text is not
// JSON or nests more than 200 levels below its top.
std::optional<JsonValue> ReadJson(std::string_view text);

// True when the whole text is one JSON value written compactly, as the writer does: no blanks
// between tokens (bytes above 127 are taken as they are).
bool IsJson(std::string_view text);

// Order[0] of an import document; nullptr when the value holds none.
const JsonValue* DocumentOrder(const JsonValue& document);
// The entries of Order[0].Parts of an import document; empty when the text holds none.
std::vector<JsonValue> DocumentParts(std::string_view document);

}  // namespace testing_support
