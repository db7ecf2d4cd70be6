/*
 * Parses JSON into a JsonValue tree with the checker's grammar, optionally allowing blanks between
 * tokens and converting strings to ANSI. One Reader holds the text, a cursor and the blanks flag.
 * Value dispatches on the first byte, and Array and Object share List for brackets and commas.
 * ReadJson allows blanks and IsJson forbids them. DocumentOrder and DocumentParts walk a parsed
 * import document down to Order[0].Parts.
 */
#include "testing/json_reader.h"

#include <cstddef>

#include "platform/codepages.h"

namespace testing_support {
namespace {

class Reader {
 public:
  Reader(std::string_view t, bool blanks) : t_(t), blanks_(blanks) {}
  bool Run(JsonValue& out) {
    if (!Value(out, 0)) return false;
    // Skipping blanks after the top value is what lets a trailing newline pass in ReadJson.
    Blanks();
    return i_ == t_.size();
  }

 private:
  void Blanks() {
    if (!blanks_) return;
    while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\t' || t_[i_] == '\r' || t_[i_] == '\n'))
      ++i_;
  }
  bool Value(JsonValue& out, int depth) {
    Blanks();
    if (depth > 200 || i_ >= t_.size()) return false;
    switch (t_[i_]) {
      case '{': return Object(out, depth);
      case '[': return Array(out, depth);
      case '"': out.kind = JsonValue::String; return String(out.text);
      case 't': out.kind = JsonValue::Bool; return Word("true", out.text);
      case 'f': out.kind = JsonValue::Bool; return Word("false", out.text);
      // null leaves `kind` at its default Null and `text` empty, because every value read into
      // here is freshly created.
      case 'n': return Word("null", out.text);
      default: out.kind = JsonValue::Number; return Number(out.text);
    }
  }
  bool Word(std::string_view w, std::string& text) {
    if (t_.substr(i_, w.size()) != w) return false;
    i_ += w.size();
    if (w != "null") text = w;
    return true;
  }
  bool Digits() {
    size_t start = i_;
    while (i_ < t_.size() && t_[i_] >= '0' && t_[i_] <= '9') ++i_;
    return i_ > start;
  }
  bool Number(std::string& text) {
    const size_t start = i_;
    if (i_ < t_.size() && t_[i_] == '-') ++i_;
    if (!Digits()) return false;
    if (i_ < t_.size() && t_[i_] == '.') {
      ++i_;
      if (!Digits()) return false;
    }
    if (i_ < t_.size() && (t_[i_] == 'e' || t_[i_] == 'E')) {
      ++i_;
      if (i_ < t_.size() && (t_[i_] == '+' || t_[i_] == '-')) ++i_;
      if (!Digits()) return false;
    }
    // The number keeps its written spelling, for example "-2.5e+3", rather than a converted value.
    text = t_.substr(start, i_ - start);
    return true;
  }
  static int HexDigit(char h) {
    if (h >= '0' && h <= '9') return h - '0';
    if (h >= 'a' && h <= 'f') return h - 'a' + 10;
    if (h >= 'A' && h <= 'F') return h - 'A' + 10;
    return -1;
  }
  // A run of \u escapes: UTF-16 code units that go back to ANSI together, so that a surrogate
  // pair stays one character.
  bool Units(std::string& out) {
    std::u16string units;
    while (t_.substr(i_, 2) == "\\u") {
      unsigned v = 0;
      for (size_t k = i_ + 2; k < i_ + 6; ++k) {
        const int d = k < t_.size() ? HexDigit(t_[k]) : -1;
        if (d < 0) return false;
        // Digits are shifted in most significant first, so "00e4" builds 0xE4.
        v = v << 4 | static_cast<unsigned>(d);
      }
      units.push_back(static_cast<char16_t>(v));
      i_ += 6;
    }
    out += platform::WideToAnsi(units);
    return true;
  }
  // Plain bytes are ANSI already.
  bool String(std::string& out) {
    static constexpr std::string_view kEscaped = "\"\\/bfnrt", kMeant = "\"\\/\b\f\n\r\t";
    ++i_;
    while (i_ < t_.size()) {
      const char c = t_[i_];
      if (c == '"') return ++i_, true;
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        out += c;
        ++i_;
      } else if (t_.substr(i_, 2) == "\\u") {
        if (!Units(out)) return false;
      } else {
        // kEscaped and kMeant are aligned by index: 'n' sits at index 5 in both and gives a
        // newline. A backslash as the last byte yields npos and fails.
        const size_t at = i_ + 1 < t_.size() ? kEscaped.find(t_[i_ + 1]) : std::string_view::npos;
        if (at == std::string_view::npos) return false;
        out += kMeant[at];
        i_ += 2;
      }
    }
    return false;
  }
  // Items (or members) up to `close`, each read by `item`.
  template <class Item>
  bool List(char close, Item item) {
    ++i_;
    // Blanks are skipped after the opening bracket and after each item, but not after a comma; the
    // item reader skips those itself.
    Blanks();
    if (i_ < t_.size() && t_[i_] == close) return ++i_, true;
    for (;;) {
      if (!item()) return false;
      Blanks();
      if (i_ >= t_.size()) return false;
      const char c = t_[i_++];
      if (c == close) return true;
      if (c != ',') return false;
    }
  }
  bool Array(JsonValue& out, int depth) {
    out.kind = JsonValue::Array;
    return List(']', [&] { return Value(out.items.emplace_back(), depth + 1); });
  }
  bool Object(JsonValue& out, int depth) {
    out.kind = JsonValue::Object;
    return List('}', [&] {
      Blanks();
      // The member is appended before its key is read. On any failure the whole read fails, so
      // ReadJson and IsJson never hand the partial member out.
      JsonMember& m = out.members.emplace_back();
      if (i_ >= t_.size() || t_[i_] != '"' || !String(m.key)) return false;
      Blanks();
      if (i_ >= t_.size() || t_[i_++] != ':') return false;
      return Value(m.value, depth + 1);
    });
  }

  std::string_view t_;
  bool blanks_;
  size_t i_ = 0;
};

}  // namespace

// A linear scan in written order, so with duplicate keys the first one wins.
const JsonValue* JsonValue::Member(const std::string& name) const {
  for (const JsonMember& m : members)
    if (m.key == name) return &m.value;
  return nullptr;
}

std::string JsonValue::Text(const std::string& name) const {
  const JsonValue* v = Member(name);
  return v ? v->text : std::string();
}

std::optional<JsonValue> ReadJson(std::string_view text) {
  JsonValue root;
  if (!Reader(text, true).Run(root)) return std::nullopt;
  return root;
}

bool IsJson(std::string_view text) {
  JsonValue ignored;
  return Reader(text, false).Run(ignored);
}

const JsonValue* DocumentOrder(const JsonValue& document) {
  const JsonValue* orders = document.Member("Order");
  // An Order that is missing, empty or not an array (its items are then empty) yields nullptr.
  return orders && !orders->items.empty() ? &orders->items[0] : nullptr;
}

std::vector<JsonValue> DocumentParts(std::string_view document) {
  const std::optional<JsonValue> root = ReadJson(document);
  const JsonValue* order = root ? DocumentOrder(*root) : nullptr;
  const JsonValue* parts = order ? order->Member("Parts") : nullptr;
  // Returns a copy of the items. Text that is not JSON, a missing Order or Parts, or a Parts that
  // is not an array all give an empty list.
  return parts ? parts->items : std::vector<JsonValue>();
}

}  // namespace testing_support
