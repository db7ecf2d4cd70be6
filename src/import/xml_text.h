// The texts of GAEB DA XML: simple values, and formatted text (XHTML-like paragraphs, breaks,
// lists, tables, text complements) flattened to plain text. Bytes stay UTF-8 here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "import/xml_elements.h"

namespace import::xml {

// Character data with every run of line ends and the blanks around it made one blank, trimmed
// of blanks, tabs and line ends.
std::string SimpleValue(std::string_view raw);

// One formatted text, fed element by element and node by node as the parser reports them.
class FlatText {
 public:
  // detail: the root is a DetailTxt, of whose children only Text and TextComplement count.
  void Begin(bool detail);
  void Start(Id id);
  void End();
  // One whole text node.
  void Characters(std::string_view node);
  std::string Finish() const;

  // What the text holds so far, and what it gained since then: one text read in pieces.
  size_t Size() const { return boxes_.front().text.size(); }
  std::string Since(size_t size) const;

 private:
  enum class Kind : uint8_t { Inline, Paragraph, List, Table, Frame, Cell };
  struct Open {
    Id id;
    Kind kind;
  };
  struct Box {
    std::string text;
    int blocks = 0;
    bool inParagraph = false;
  };

  static void NewBlock(Box& box);
  static void EnsureParagraph(Box& box);
  // Directly inside a table or one of its row groups or rows.
  bool InTable() const {
    return !open_.empty() && (open_.back().kind == Kind::Table || open_.back().kind == Kind::Frame);
  }

  bool detail_ = false;
  std::vector<Box> boxes_{1};
  std::vector<std::string> tables_;
  std::vector<Open> open_;
  int skip_ = 0;
  int complement_ = 0;
  bool joinPending_ = false;
};

}  // namespace import::xml
