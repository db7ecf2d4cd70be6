// Texts that a literal reading loses or corrupts: further documents after the first, bookmark
// end marks, pictures with data their decoder rejects, rows of different cell boundaries,
// paragraph marks inside hidden text. Each case names what the literal reading gave.
#include <gtest/gtest.h>

#include "flatten.h"

namespace richtext::testing {
namespace {

struct FidelityCase {
  const char* name;
  std::string input;
  std::string expected;
  std::string literal;  // the text the literal reading gives
  bool rawText = false;  // the expected text comes (in part) from the raw-text fallback
};

void PrintTo(const FidelityCase& c, std::ostream* os) { *os << c.name; }

class Fidelity : public ::testing::TestWithParam<FidelityCase> {};

TEST_P(Fidelity, KeepsTheText) {
  const FidelityCase& c = GetParam();
  ASSERT_NE(c.expected, c.literal);
  bool raw = !c.rawText;
  EXPECT_EQ(Visible(Flatten(c.input, &raw)), Visible(c.expected));
  EXPECT_EQ(raw, c.rawText);
  // The entry point with text before the first document, as the importers call it.
  EXPECT_EQ(Visible(RtfToPlainText("Kopf " + c.input)), Visible(c.expected));
}

#define ROW3 "\\trowd\\cellx1000\\cellx2000\\cellx3000\\pard\\intbl A\\cell B\\cell C\\cell\\row"

INSTANTIATE_TEST_SUITE_P(
    Mends, Fidelity,
    ::testing::Values(
        // Sub-descriptions bring a document each; the tagged reader hands them over gathered,
        // with blanks and plain lines between them.
        FidelityCase{"FurtherDocumentsJoined", "{\\rtf1 Eins}{\\rtf1 Zwei}", "Eins\r\nZwei", "Eins"},
        FidelityCase{"TextBetweenAndAfterDropped",
                     "{\\rtf1\\ansi Eins\\par}  Kurz {\\rtf1 Zwei\\par}  {\\rtf1 Drei} Ende",
                     "Eins\r\nZwei\r\nDrei", "Eins"},
        FidelityCase{"EmptyFurtherDocument", "{\\rtf1 Eins}{\\rtf1}", "Eins\r\n", "Eins"},
        FidelityCase{"NotesNumberedPerDocument",
                     "{\\rtf1 A\\chftn{\\footnote x}}{\\rtf1 B\\chftn{\\footnote y}}",
                     "A1\r\nB1", "A1"},
        FidelityCase{"UnreadableDocumentTakesTheRest",
                     "{\\rtf1 Eins} x {\\rtf1 Zwei\\par Drei {\\rtf1 Vier} y\r\nz",
                     "Eins\r\n{\\rtf1 Zwei\\par Drei {\\rtf1 Vier} y\r\nz", "Eins", true},
        // Bookmark end marks written without \*.
        FidelityCase{"BookmarkEndIsNoText", "{\\rtf1 A{\\bkmkstart Feld22}B{\\bkmkend Feld22}C}",
                     "ABC", "ABFeld22C"},
        // A GIF labelled as PNG.
        FidelityCase{"RejectedPictureKeepsTheText",
                     "{\\rtf1 A\\par{\\pict\\pngblip 474946383961}B}", "A\r\nB",
                     "{\\rtf1 A\\par{\\pict\\pngblip 474946383961}B}"},
        // Word writes horizontally merged cells as one wider cell.
        FidelityCase{"WiderCellSpansTheGridColumns",
                     "{\\rtf1" ROW3 "\\trowd\\cellx2000\\cellx3000\\pard\\intbl D\\cell E\\cell\\row}",
                     "A\r\nB\r\nC\r\nD\r\n\r\nE\r\n", "A\r\nB\r\nC\r\nD\r\nE\r\n\r\n"},
        FidelityCase{"WiderCellInAnEarlierRow",
                     "{\\rtf1\\trowd\\cellx2000\\cellx3000\\pard\\intbl D\\cell E\\cell\\row" ROW3 "}",
                     "D\r\n\r\nE\r\nA\r\nB\r\nC\r\n", "D\r\nE\r\n\r\nA\r\nB\r\nC\r\n"},
        FidelityCase{"MergedCellSpansWithItsBoundary",
                     "{\\rtf1" ROW3 "\\trowd\\clmgf\\cellx2000\\clmrg\\cellx2500\\cellx3000"
                     "\\pard\\intbl D\\cell X\\cell E\\cell\\row}",
                     "A\r\nB\r\nC\r\n\r\nD\r\n\r\n\r\nE\r\n", "A\r\nB\r\nC\r\nD\r\n\r\nE\r\n"},
        // A paragraph or line end inside hidden text.
        FidelityCase{"HiddenParagraphMarkEndsTheParagraph", "{\\rtf1 C{\\v\\par}D}", "C\r\nD", "CD"},
        FidelityCase{"HiddenLineBreakEndsTheLine", "{\\rtf1 C{\\v x\\line}D}", "C\r\nD", "CD"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace richtext::testing
