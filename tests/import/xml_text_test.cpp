// Formatted text of GAEB DA XML flattened to plain text, case by case; the reader's own cases
// show the same rules inside whole bills.
#include <gtest/gtest.h>

#include <string>

#include "import/xml_elements.h"
#include "import/xml_text.h"
#include "platform/xml_events.h"

namespace import::xml {
namespace {

// Feeds the root element's content to a FlatText as the reader does: whole text nodes, the
// elements classified by name.
class Feeder : public platform::XmlHandler {
 public:
  explicit Feeder(bool detail) { flat_.Begin(detail); }
  void StartElement(std::string_view, std::string_view name, const platform::XmlAttribute*,
                    size_t) override {
    Flush();
    if (depth_++ > 0) flat_.Start(Classify(name));
  }
  void Text(std::string_view utf8) override { node_.append(utf8); }
  void EndElement(std::string_view, std::string_view) override {
    Flush();
    if (--depth_ > 0) flat_.End();
  }
  std::string Finish() { return flat_.Finish(); }

 private:
  void Flush() {
    if (!node_.empty()) flat_.Characters(node_);
    node_.clear();
  }
  FlatText flat_;
  std::string node_;
  int depth_ = 0;
};

std::string Flatten(const std::string& content, bool detail = false) {
  Feeder feeder(detail);
  platform::XmlError error;
  EXPECT_TRUE(platform::ParseXml("<r>" + content + "</r>", feeder, error)) << content;
  return feeder.Finish();
}

TEST(XMLText, Flattening) {
  const struct {
    const char* name;
    std::string content, text;
  } cases[] = {
      {"paragraphs_and_breaks", "<p>a<br/>b</p><p>c</p>", "a\r\nb\r\nc"},
      {"inline_outside_paragraphs", "x<p>a</p>y <span>z</span>", "x\r\na\r\ny z"},
      {"empty_paragraph_is_a_line", "<p>a</p><p/><p>b</p>", "a\r\n\r\nb"},
      {"markup_indentation_dropped", "\n <p>\n  <span>a\n   b</span>\n </p>\n", "a b"},
      {"word_spaces_as_blank_spans", "<span>a</span><span> </span><span>b\tc</span>", "a b\tc"},
      {"elements_without_text", "<p>a</p><span/><page/><image/><p>b</p>", "a\r\nb"},
      {"table_cells_then_paragraph",
       "<table><thead><tr><td>A</td><td><p>B</p></td></tr></thead><tr><td/><td>D</td></tr>"
       "</table><p>n</p>",
       "A\r\nB\r\n\r\nD\r\nn"},
      {"lists", "<p>L</p><ul><li>a</li><li><p>b</p><ol><li>c</li></ol>d</li><li/></ul>e",
       "L\r\na\r\nb\r\nc\r\nd\r\ne"},
      {"inline_text_then_nested_list",
       "<ul><li><span>a</span> b<ol><li>c</li></ol>d</li></ul>", "a b\r\nc\r\nd"},
      {"list_item_with_break", "<ul><li>a<br/></li><li>b</li></ul>", "a\r\n\r\nb"},
      {"complement_parts_are_words",
       "des Bieters<TextComplement><ComplCaption>Fabrikat</ComplCaption><ComplBody>'..'"
       "</ComplBody><ComplTail>cm</ComplTail></TextComplement>.",
       "des Bieters Fabrikat '..' cm."},
      {"complement_before_punctuation",
       "<TextComplement><ComplCaption>Art </ComplCaption><ComplBody>'x'</ComplBody>"
       "<ComplTail>,</ComplTail></TextComplement> weiter",
       "Art 'x', weiter"},
      {"complement_between_paragraphs_is_one",
       "<p>a</p><TextComplement><ComplBody>'..'</ComplBody></TextComplement><p>b</p>",
       "a\r\n'..'\r\nb"},
      {"complement_inside_paragraph_stays_inline",
       "<p>Typ: <TextComplement><ComplCaption><p>k</p></ComplCaption></TextComplement></p>",
       "Typ: k"},
  };
  for (const auto& c : cases) EXPECT_EQ(Flatten(c.content), c.text) << c.name;
}

// A detail text reads only its Text and TextComplement children, one text across them.
TEST(XMLText, DetailTextReadsItsTextsOnly) {
  EXPECT_EQ(Flatten("<ComplTSA>Yes</ComplTSA><Text><p>a</p>b</Text><TextComplement><ComplBody>"
                    "c</ComplBody></TextComplement><Text> d</Text><Other>x</Other>",
                    true),
            "a\r\nb c d");
}

// A text read in pieces: what each piece added, trimmed.
TEST(XMLText, WhatAPieceAdded) {
  FlatText flat;
  flat.Begin(true);
  flat.Start(Id::Text);
  flat.Characters("eins ");
  flat.End();
  const size_t size = flat.Size();
  flat.Start(Id::Text);
  flat.Start(Id::P);
  flat.Characters("zwei");
  flat.End();
  flat.End();
  EXPECT_EQ(flat.Since(size), "zwei");
  EXPECT_EQ(flat.Since(size + 100), "");
  EXPECT_EQ(flat.Finish(), "eins \r\nzwei");  // a paragraph keeps its blanks before its end
}

TEST(XMLText, SimpleValues) {
  EXPECT_EQ(SimpleValue("  Schule\r\n   Nord \t"), "Schule Nord");
  EXPECT_EQ(SimpleValue("\n\n"), "");
  EXPECT_EQ(SimpleValue("a \n\n b"), "a b");
}

}  // namespace
}  // namespace import::xml
