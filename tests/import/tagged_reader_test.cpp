// The tagged GAEB text reader on small inline files, and its line operations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/tagged_reader.h"
#include "import/tagged_text.h"
#include "platform/locale.h"

namespace import {
namespace {

struct Result {
  std::vector<TDataLineStack> entries;
  std::vector<std::string> header;
};

Result Read(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines) text += l + "\r\n";
  TDXFDataStack stack;
  stack.TaxRate = 19;
  Result r;
  CollectTaggedGAEB(stack, text, r.header);
  for (size_t i = 0; i < stack.Count(); ++i) r.entries.push_back(stack[i]);
  return r;
}

// Entries as rows of type, ordinal number, short text and long text; positions carry the rate.
void ExpectRows(const Result& r, const std::vector<std::vector<std::string>>& rows) {
  ASSERT_EQ(r.entries.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(r.entries[i].TypLine, rows[i][0]);
    EXPECT_EQ(r.entries[i].Position, rows[i][1]);
    EXPECT_EQ(r.entries[i].ShortText, rows[i][2]);
    EXPECT_EQ(r.entries[i].LongText, rows[i][3]);
    EXPECT_EQ(r.entries[i].TaxRate, rows[i][0] == "-" ? "" : "19,00");
  }
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "|";
  return s;
}

class TaggedReader : public testing::Test {
 protected:
  void SetUp() override { platform::OverrideDecimalSeparator(','); }
  void TearDown() override { platform::OverrideDecimalSeparator(0); }
};

TEST(TaggedText, StripTags) {
  const struct {
    const char* line;
    bool trim;
    const char* value;
  } cases[] = {
      {"[OZ]0102", false, "0102"},          {"  [OZ] 0102 [end]", false, "   0102 "},
      {"  [OZ] 0102 [end]", true, "0102"},  {"#end[Beschreibung]", true, ""},
      {" #BEGIN[Position]x", false, " x"},  {"a]b", false, "ab"},
      {"a[b", false, "a"},                  {"a[b[c]d]e", false, "ade"},
      {"#Endlich", false, "lich"},          {"Preis 12,50 EUR", true, "Preis 12,50 EUR"},
      // brackets past the first eight bytes and in the last ones
      {"Langtext mit [Marke] und mehr", false, "Langtext mit  und mehr"},
      {"abcdefgh]ijklmnop[q", false, "abcdefghijklmnop"},
      {"abcdefghijklmno[p]", false, "abcdefghijklmno"},
  };
  for (const auto& c : cases) EXPECT_EQ(StripTags(c.line, c.trim), c.value) << c.line;
}

TEST(TaggedText, MarkersIgnoreTheCaseOfAToZOnly) {
  EXPECT_TRUE(ContainsMarker("  #BEGIN[position]", "#begin[Position]"));
  EXPECT_TRUE(ContainsMarker("x [end]", "[end]"));
  EXPECT_FALSE(ContainsMarker("#begin[Positio]", "#begin[Position]"));
  EXPECT_FALSE(ContainsMarker("#begin[BESTPOSITION]", " #begin[BESTPOSITION]"));
  EXPECT_TRUE(ContainsMarker("\t #begin[bestposition]", " #begin[BESTPOSITION]"));
  EXPECT_FALSE(ContainsMarker("[\xC4ND]", "[\xE4nd]"));
  EXPECT_EQ(RtfBlank("x{\\rtf1 y}"), "");
  EXPECT_EQ(RtfBlank("x{\\RTF1 y}"), " ");
}

TEST_F(TaggedReader, PositionKeys) {
  const Result r = Read({"#begin[GAEB]", " #begin[Position]", "  [OZ]01020010[end]",
                         "  [Menge]12,5[end]", "  [ME]m2[end]", "  [EP]45,10[end]",
                         "  [Kurztext]Mauerwerk[end]", "  [KatZuord]  ", " #end[Position]",
                         " #begin[Position]", "  [OZ]01[end]", "  [Kurztext]Eins", "Zwei ",
                         " Drei[end]", " #end[Position]", " #BEGIN[position]",
                         "  [oz]" + std::string(101, '9'), " #END[POSITION]"});
  ASSERT_EQ(r.entries.size(), 3u);
  const TDataLineStack& a = r.entries[0];
  EXPECT_EQ(a.TypLine, "");
  EXPECT_EQ(a.Position, "01.02.0010");
  EXPECT_EQ(a.Quantity, "12,5");
  EXPECT_EQ(a.Unit, "m2");
  EXPECT_EQ(a.Price, "45,10");
  EXPECT_EQ(a.TaxRate, "19,00");
  EXPECT_EQ(a.ShortText, "");  // "[KatZuord]" came later and is empty
  EXPECT_EQ(r.entries[1].Position, "01.");
  EXPECT_EQ(r.entries[1].ShortText, "EinsZweiDrei");
  EXPECT_EQ(r.entries[2].Position, std::string(101, '9'));
}

// Keys and markers are found wherever they stand among other bracketed parts: behind many of
// them, inside an unclosed one, right after a "[" or in a line crowded with brackets.
TEST_F(TaggedReader, KeysAmongManyBrackets) {
  const Result r = Read({"#begin[GAEB]", "[x] #begin[Position]",
                         "[a][b][c][d][e][f][g][h][i][j][OZ]0102[end]",
                         "[[Menge]7", "[m][ME]m2 [end]", "x[z]y [EP] 3,5",
                         "[1][2][3][4][5][6][7][8][9] #END[position]", "[OZ]99",
                         " #begin[Position]", "[OZ]0304", "[#end[Position]", "[OZ]55"});
  ASSERT_EQ(r.entries.size(), 2u);
  EXPECT_EQ(r.entries[0].Position, "01.02");
  EXPECT_EQ(r.entries[0].Quantity, "7");
  EXPECT_EQ(r.entries[0].Unit, "m2");
  EXPECT_EQ(r.entries[0].Price, "xy  3,5");
  EXPECT_EQ(r.entries[1].Position, "03.04");
}

// An alternative (a serial number other than its group's base 0) and a contingency without
// total ("E") are lines outside the total; a mark inside the description is text, not a mark.
TEST_F(TaggedReader, PositionKindsThatDoNotCount) {
  const struct {
    std::vector<std::string> marks;
    const char* typLine;
  } cases[] = {
      {{}, ""},
      {{"  [ZZGruppeNr]1[end]", "  [ZZLfdNr]0[end]"}, ""},
      {{"  [ZZGruppeNr]1[end]", "  [ZZLfdNr]1[end]"}, "-"},
      {{"  [zzlfdnr] 02 [end]"}, "-"},
      {{"  [ZZLfdNr]00"}, ""},
      {{"  [ZZLfdNr]x"}, ""},
      {{"  [Bedarf]E[end]"}, "-"},
      {{"  [BEDARF] E"}, "-"},
      {{"  [Bedarf]M[end]"}, ""},
      {{"  [Bedarf]N[end]"}, ""},
      {{"  #begin[Beschreibung]", "  [Bedarf]E[end]", "  [ZZLfdNr]1", "  #end[Beschreibung]"},
       ""},
  };
  const std::vector<std::string> head = {"#begin[GAEB]", " #begin[Position]", "  [OZ]0102[end]",
                                         "  [Menge]12,5[end]", "  [ME]m2[end]",
                                         "  [EP]45,10[end]", "  [Kurztext]Kurz[end]"};
  const std::vector<std::string> tail = {"  #begin[Beschreibung]", "  Lang", "  #end[Beschreibung]",
                                         " #end[Position]"};
  const TDataLineStack plain = Read([&] {
                                 std::vector<std::string> lines = head;
                                 lines.insert(lines.end(), tail.begin(), tail.end());
                                 return lines;
                               }()).entries.at(0);
  for (const auto& c : cases) {
    std::vector<std::string> lines = head;
    lines.insert(lines.end(), c.marks.begin(), c.marks.end());
    lines.insert(lines.end(), tail.begin(), tail.end());
    const Result r = Read(lines);
    ASSERT_EQ(r.entries.size(), 1u);
    const TDataLineStack& e = r.entries[0];
    SCOPED_TRACE(Joined(c.marks));
    EXPECT_EQ(e.TypLine, c.typLine);
    // Everything but the line's type is what the position without the mark gives.
    EXPECT_EQ(Joined({e.Position, e.Quantity, e.Unit, e.ShortText, e.Number, e.TaxRate, e.Price}),
              Joined({plain.Position, plain.Quantity, plain.Unit, plain.ShortText, plain.Number,
                      plain.TaxRate, plain.Price}));
    if (c.marks.size() < 4) {
      EXPECT_EQ(e.LongText, plain.LongText);
    }
  }
}

TEST_F(TaggedReader, OrderPositions) {
  const Result r = Read({"#begin[GAEB]", " #begin[BESTPOSITION]", "  [OZ] 0102 ",
                         "  [POSKENNZ]A", "  [ARTNR]4711", "  [ARTMENGE]3", "  [ST]Stk",
                         "  [PRNETTO]9,99", "  [ARTKURZTEXT]D\xFC" "bel", "[end]",
                         "  [ARTHINWEIS]Hinweis", "zwei", "drei[end]", " #end[BESTPOSITION]",
                         " #begin[BESTPOSITION]", "  [POSKENNZ]a", "  [ARTKURZTEXT]Kurz[end]",
                         "  [ARTNR]0815", " #end[BESTPOSITION]",
                         "#begin[BESTPOSITION]", "  [ARTNR]nie"});
  ASSERT_EQ(r.entries.size(), 2u);
  const TDataLineStack& a = r.entries[0];
  EXPECT_EQ(a.TypLine, "-");
  EXPECT_EQ(a.Position, "   0102 ");
  EXPECT_EQ(a.Number, "4711");
  EXPECT_EQ(a.Quantity, "3");
  EXPECT_EQ(a.Unit, "Stk");
  EXPECT_EQ(a.Price, "9,99");
  EXPECT_EQ(a.ShortText, "D\xFC" "bel ");
  EXPECT_EQ(a.LongText, "Hinweis zwei drei");
  const TDataLineStack& b = r.entries[1];
  EXPECT_EQ(b.TypLine, "");
  // A one-line value ends on its own line and does not swallow the article number.
  EXPECT_EQ(b.ShortText, "Kurz");
  EXPECT_EQ(b.Number, "0815");
}

TEST_F(TaggedReader, HeaderFromProjectAwardAndDescription) {
  const Result r = Read({"#begin[GAEB]", " #begin[PrjInfo]", "  [Bez]Neubau[end]",
                         " #end[PrjInfo]", " #begin[Vergabe]", "  [DP]83[end]",
                         "  #end[VergabeInfo]", " #begin[Beschreibung]", "  Vorwort",
                         "  #begin[Beschreibung]", "  [Langtext]Erster Teil[end]",
                         "  #end[Beschreibung]", "  zwischen", "  #begin[Beschreibung]",
                         "  Zweiter Teil", " #end[Beschreibung]", " #begin[Position]",
                         "  [OZ]0101", "  #begin[Beschreibung]", "  Langtext der Position",
                         "  #end[Beschreibung]", " #end[Position]", " #begin[Beschreibung]",
                         "  nicht im Kopf", " #end[Beschreibung]"});
  // The award block right after the project block's end line opens as well.
  EXPECT_EQ(Joined(r.header), "  Neubau   83   Vorwort  Erster Teil  Zweiter Teil |");
  ASSERT_EQ(r.entries.size(), 1u);
  EXPECT_EQ(r.entries[0].LongText, " Langtext der Position ");
}

TEST_F(TaggedReader, VergabeEndDoesNotCloseTheAwardBlock) {
  const Result r = Read({"#begin[GAEB]", "#begin[Vergabe]", "[DP]83", "#end[Vergabe]",
                         "#begin[Position]", "[OZ]0101", "#end[Position]"});
  EXPECT_TRUE(r.entries.empty());
  EXPECT_EQ(Joined(r.header), "830101|");
}

TEST_F(TaggedReader, GroupHeadingsByPlaceAndEveryGroupKept) {
  const Result r = Read({"#begin[GAEB]", "#begin[Beschreibung]", "Vorbemerkung",
                         "#end[Beschreibung]", "#begin[LVBereich]", "[OZ]01[end]",
                         "[Bez]Rohbau[end]", "#begin[LVBereich]", "[OZ]0102[end]",
                         "[Bez]Mauerwerk[end]", "#begin[Beschreibung]", "[Langtext]Hinweis[end]",
                         "#end[Beschreibung]", "#begin[Position]", "[OZ]01020010", "#end[Position]",
                         "#begin[LVBereich]", "[Nummer]02", "[Titel]Dach"});
  EXPECT_EQ(Joined(r.header), " Vorbemerkung |");
  ExpectRows(r, {{"-", "01.", "Rohbau", ""},
                 {"-", "01.02", "Mauerwerk", " Hinweis "},
                 {"", "01.02.0010", "", ""},
                 {"-", "02.", "Dach", ""}});
}

TEST_F(TaggedReader, BlocksAtTheEndOfTheFileKeepTheirText) {
  const Result position = Read({"#begin[GAEB]", "#begin[Position]", "[OZ]0101",
                                "#begin[Beschreibung]", "Langtext ohne Ende"});
  ASSERT_EQ(position.entries.size(), 1u);
  EXPECT_EQ(position.entries[0].LongText, " Langtext ohne Ende");
  const Result shortText = Read({"#begin[GAEB]", "#begin[Position]", "[Kurztext]Eins", "Zwei"});
  EXPECT_EQ(shortText.entries.at(0).ShortText, "EinsZwei");
  const Result hint = Read({"#begin[GAEB]", " #begin[BESTPOSITION]", "[ARTHINWEIS]Eins", "Zwei"});
  EXPECT_EQ(hint.entries.at(0).LongText, "Eins Zwei");
  const Result desc = Read({"#begin[GAEB]", "#begin[Beschreibung]", "Nur Vorwort"});
  EXPECT_EQ(Joined(desc.header), " Nur Vorwort|");
  // A project block without its end stays as gathered, RTF included.
  const Result project = Read({"#begin[GAEB]", "#begin[PrjInfo]", "{\\rtf1 Projekt}"});
  EXPECT_EQ(Joined(project.header), "{\\rtf1 Projekt}|");
}

TEST_F(TaggedReader, RtfDescriptionLinesAreFlattened) {
  const Result r = Read({"#begin[GAEB]", "#begin[Position]", "#begin[Beschreibung]",
                         "Vortext", "{\\rtf1\\ansi Hallo Welt\\par}", "#end[Beschreibung]",
                         "#end[Position]"});
  ASSERT_EQ(r.entries.size(), 1u);
  const std::string& text = r.entries[0].LongText;
  EXPECT_NE(text.find("Hallo Welt"), std::string::npos) << text;
  EXPECT_EQ(text.find("Vortext"), std::string::npos) << text;
  EXPECT_EQ(text.find("rtf1"), std::string::npos) << text;
}

// The LV information's levels cut an ordinal number where the file declares them all: blanks
// in the number stand for digits of a level, so the fixed 2/2/rest cut misreads it.
std::vector<std::string> WithLevels(const std::vector<std::string>& lengths,
                                    const std::vector<std::string>& body) {
  std::vector<std::string> lines = {"#begin[GAEB]", " #begin[LV]", "  #begin[LVInfo]",
                                    "   [Bez]Levels[end]"};
  for (const auto& length : lengths) {
    lines.push_back("   #begin[LVGlied]");
    lines.push_back("    [Typ]LVStufe[end]");
    if (length != "-") lines.push_back("    [Laenge]" + length + "[end]");
    lines.push_back("   #end[LVGlied]");
  }
  lines.push_back("  #end[LVInfo]");
  lines.insert(lines.end(), body.begin(), body.end());
  return lines;
}

TEST_F(TaggedReader, OrdinalNumbersCutByDeclaredLevels) {
  const std::string longValue = "12345678" + std::string(112, '9');
  const struct {
    std::vector<std::string> lengths;  // "-": an LVGlied without "[Laenge]"
    std::string group, position;       // the lines' text after "[OZ]"
    std::string groupOZ, positionOZ;
  } cases[] = {
      {{"1", "1", "3"}, "21[end]", "21 10[end]", "2.1", "2.1.10"},
      {{"1", "1", "3"}, "1[end]", "1  10[end]", "1.", "1.10"},
      {{"1", "1", "3"}, "12[end]", "1210050", "1.2", "1.2.100.50"},  // no [end]; a rest piece
      {{"2", "2", "4"}, "03[end]", " 310   1[end]", "03.", "3.10.1"},
      {{"2", "2", "4"}, " 1 1[end]", "01020010[end]", "1.1", "01.02.0010"},
      {{"2", "2", "4"}, "0102[end]", longValue + "[end]", "01.02",
       "12.34.5678." + std::string(112, '9')},
      {{"2", "4", "1"}, "01[end]", "010010[end]", "01.", "01.0010"},
      // Not every level declared with a positive length: the fixed cut as before.
      {{"2", "x", "4"}, "21[end]", "1  10[end]", "21.", "1 . 1.0"},
      {{"2", "0", "4"}, "21[end]", "1  10[end]", "21.", "1 . 1.0"},
      {{"2", "-", "4"}, "21[end]", "1  10[end]", "21.", "1 . 1.0"},
      {{}, "21[end]", "1  10[end]", "21.", "1 . 1.0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    const Result r = Read(WithLevels(
        c.lengths, {"  #begin[LVBereich]", "   [OZ]" + c.group, "   [Bez]Gruppe[end]",
                    "   #begin[Position]", "    [OZ]" + c.position, "   #end[Position]"}));
    ASSERT_EQ(r.entries.size(), 2u);
    EXPECT_EQ(r.entries[0].Position, c.groupOZ);
    EXPECT_EQ(r.entries[1].Position, c.positionOZ);
  }
}

TEST_F(TaggedReader, DeclaredLevelsLeaveOtherNumbersAlone) {
  const Result r = Read(WithLevels(
      {"1", "1", "3"},
      {// Order positions keep their number as written.
       " #begin[BESTPOSITION]", "  [OZ]1  10", " #end[BESTPOSITION]",
       // Only the first LV information counts.
       "  #begin[LVInfo]", "   #begin[LVGlied]", "    [Laenge]2[end]", "   #end[LVGlied]",
       "  #end[LVInfo]",
       // A group's first line without "[OZ]" gives its number by place, as before.
       "  #begin[LVBereich]", "   [Nummer]21[end]", "   [Bez]Gruppe[end]",
       "  #begin[Position]", "   [OZ]1  10[end]", "  #end[Position]"}));
  ASSERT_EQ(r.entries.size(), 3u);
  EXPECT_EQ(r.entries[0].Position, "  1  10");
  EXPECT_EQ(r.entries[1].Position, "21.");
  EXPECT_EQ(r.entries[2].Position, "1.10");
  const Result undeclared = Read(WithLevels(
      {"-"}, {"  #begin[LVInfo]", "   #begin[LVGlied]", "    [Laenge]1[end]", "   #end[LVGlied]",
              "  #end[LVInfo]", "  #begin[Position]", "   [OZ]1  10[end]", "  #end[Position]"}));
  EXPECT_EQ(undeclared.entries.at(0).Position, "1 . 1.0");
}

// A position's long text is its "[Langtext]" value (and lines outside any value) only: the
// lines of its other values, a key line and its continuation lines up to "[end]", stay out.
// The section's marker lines still add their blank.
TEST_F(TaggedReader, LongTextHoldsOnlyTheLongText) {
  const struct {
    std::vector<std::string> section;
    const char* longText;
  } cases[] = {
      {{"[Langtext]Lang[end]", "[Kurztext]Kurz[end]"}, " Lang "},
      {{"[Kurztext]Kurz[end]"}, " "},
      {{"  [Langtext]Eins", "  Zwei[end]", "  [Kurztext]K1", "  K2[end]"}, " Eins Zwei "},
      {{"[StLNr]123[end]", "[LangtextTA]Bieter", "Text[end]", "[LANGTEXT]Lang[end]"}, " Lang "},
      {{"lose Zeile", "[Kurztext]Kurz[end]"}, " lose Zeile "},
      // Inside the long text a line that opens with a bracket is still long text.
      {{"[Langtext]Eins", "[x] zwei[end]", "[Kurztext]Kurz[end]"}, " Eins zwei "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.section.front());
    std::vector<std::string> lines = {"#begin[GAEB]", "#begin[Position]", "[OZ]0101",
                                      "#begin[Beschreibung]"};
    lines.insert(lines.end(), c.section.begin(), c.section.end());
    lines.insert(lines.end(), {"#end[Beschreibung]", "#end[Position]"});
    const Result r = Read(lines);
    ASSERT_EQ(r.entries.size(), 1u);
    EXPECT_EQ(r.entries[0].LongText, c.longText);
  }
  // The short text still comes from "[Kurztext]"; group headings and the top-level
  // description keep every line, their titles live there.
  const Result r = Read({"#begin[GAEB]", "#begin[Beschreibung]", "[Kurztext]Vorwort[end]",
                         "#end[Beschreibung]", "#begin[LVBereich]", "[OZ]01", "[Bez]Rohbau",
                         "#begin[Beschreibung]", "[Kurztext]Titel[end]", "#end[Beschreibung]",
                         "#begin[Position]", "#begin[Beschreibung]", "[Kurztext]K1", "K2[end]",
                         "#end[Beschreibung]", "#end[Position]"});
  EXPECT_EQ(Joined(r.header), " Vorwort |");
  ASSERT_EQ(r.entries.size(), 2u);
  EXPECT_EQ(r.entries[0].LongText, " Titel ");
  EXPECT_EQ(r.entries[1].ShortText, "K1K2");
  EXPECT_EQ(r.entries[1].LongText, " ");
}

// Remarks after a position or another remark are entries of their own; one in a group's head
// stays the group's.
TEST_F(TaggedReader, RemarksOutsideGroupHeadsAreEntries) {
  const Result r = Read({"#begin[GAEB]", "#begin[LVBereich]", "[OZ]01", "[Bez]Gruppe",
                         "#begin[Hinweis]", "#begin[Beschreibung]", "[Langtext]Kopf[end]",
                         "[Kurztext]KH[end]", "#end[Beschreibung]", "#end[Hinweis]",
                         "#begin[Position]", "[OZ]0101", "#end[Position]",
                         " #begin[Hinweis]", "  #begin[Beschreibung]", "   [Langtext]Erster",
                         "   Absatz[end]", "   [Kurztext]Hinweis[end]", "  #end[Beschreibung]",
                         " #end[Hinweis]",
                         "#begin[Hinweis]", "#begin[Beschreibung]", "[StLNr]7[end]",
                         "[Kurztext]Zwei", "teilig[end]", "#end[Beschreibung]", "#end[Hinweis]",
                         "#begin[Position]", "[OZ]0102", "#end[Position]"});
  ExpectRows(r, {{"-", "01.", "Gruppe", " Kopf KH "},
                 {"", "01.01", "", ""},
                 {"-", "", "Hinweis", " Erster Absatz "},
                 {"-", "", "Zweiteilig", " "},
                 {"", "01.02", "", ""}});
}

// Before any description or group a remark's description is the top-level description, as
// before; a remark after it is an entry, and later sections still join the header.
TEST_F(TaggedReader, RemarkAfterTheTopLevelDescription) {
  const Result r = Read({"#begin[GAEB]", "#begin[Hinweis]", "#begin[Beschreibung]",
                         "[Langtext]Vorwort[end]", "#end[Beschreibung]", "#end[Hinweis]",
                         "#begin[Hinweis]", "#begin[Beschreibung]", "[Langtext]Zweiter[end]",
                         "[Kurztext]Z[end]", "#end[Beschreibung]", "#end[Hinweis]",
                         "#begin[Beschreibung]", "Nachwort", "#end[Beschreibung]",
                         "#begin[Position]", "[OZ]0101", "#end[Position]"});
  EXPECT_EQ(Joined(r.header), " Vorwort  Nachwort |");
  ASSERT_EQ(r.entries.size(), 2u);
  EXPECT_EQ(r.entries[0].TypLine, "-");
  EXPECT_EQ(r.entries[0].ShortText, "Z");
  EXPECT_EQ(r.entries[0].LongText, " Zweiter ");
  EXPECT_EQ(r.entries[1].Position, "01.01");
}

// Additional texts: before the first group their text follows the header lines, after it they
// are entries of their own. Each "[Text]"/"[TextRTF]" value is gathered as description lines
// are, flattened and trimmed; the values are joined by CR LF.
TEST_F(TaggedReader, AdditionalTexts) {
  const Result r = Read({"#begin[GAEB]", "#begin[PrjInfo]", "[Bez]Projekt[end]", "#end[PrjInfo]",
                         " #begin[ZusText]", "  [Text]Vorbemerkung[end]",
                         "  [TextRTF]Zeile eins", " ", "  Zeile zwei[end]", " #end[ZusText]",
                         " #begin[ZusText]", "  [TextRTF]{\\rtf1\\ansi Fett}[end]", " #end[ZusText]",
                         "#begin[LVBereich]", "[OZ]01", "[Bez]Gruppe", "#begin[Position]",
                         "[OZ]0101", "#end[Position]", "#begin[ZusText]", "[Text]Schluss[end]",
                         "[Bez]nicht im Text[end]", "[TextRTF]Text", "ohne Ende", "#end[ZusText]",
                         // without any text: nothing
                         "#begin[ZusText]", "[Bez]leer[end]", "[Text] [end]", "#end[ZusText]",
                         "#begin[Position]", "[OZ]0102", "#end[Position]"});
  EXPECT_EQ(Joined(r.header), "Projekt|Vorbemerkung|Zeile eins  Zeile zwei|Fett|");
  ASSERT_EQ(r.entries.size(), 4u);
  EXPECT_EQ(r.entries[1].Position, "01.01");
  const TDataLineStack& text = r.entries[2];
  EXPECT_EQ(text.TypLine, "-");
  EXPECT_EQ(text.Position, "");
  EXPECT_EQ(text.ShortText, "");
  EXPECT_EQ(text.LongText, "Schluss\r\nText ohne Ende");
  EXPECT_EQ(text.TaxRate, "");
  EXPECT_EQ(r.entries[3].Position, "01.02");
  // Within the top-level description's reach the text still goes to the header.
  const Result top = Read({"#begin[GAEB]", "#begin[Beschreibung]", "Vorwort",
                           "#end[Beschreibung]", "#begin[ZusText]", "[Text]Zusatz[end]",
                           "#end[ZusText]", "#begin[Beschreibung]", "Nachwort",
                           "#end[Beschreibung]", "#begin[Position]", "#end[Position]"});
  EXPECT_EQ(Joined(top.header), " Vorwort  Nachwort |Zusatz|");
  EXPECT_EQ(top.entries.size(), 1u);
}

}  // namespace
}  // namespace import
