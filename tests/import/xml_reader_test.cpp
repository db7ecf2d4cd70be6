// The GAEB DA XML reader on small hand-made files: the mapping to entries, the texts, the
// encodings, and the files it must refuse.
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "document/json_import.h"
#include "expect_entries.h"
#include "import/data_line_stack.h"
#include "import/xml_reader.h"

namespace import {
namespace {

// This is the namespace Doc uses by default; other tests pass other phases' namespaces to check
// which ones the reader takes.
const char kNs33[] = "http://www.gaeb.de/GAEB_DA_XML/DA83/3.3";

// Builds a BoQInfo holding one BoQBkdn for each space-separated Type:Length pair. The reader pads
// position pieces to these lengths: "BoQLevel:2 BoQLevel:2 Item:4" turns category 1, category 2
// and item 10 into "01.02.0010".
std::string Levels(const std::string& levels) {
  // "BoQLevel:2 Item:4 Index:1"
  std::string out = "<BoQInfo><LblBoQ>Los 1</LblBoQ>";
  size_t at = 0;
  // at moves past each space, so after the last pair it is one beyond the size and the loop ends.
  // An empty levels string leaves only the label.
  while (at < levels.size()) {
    size_t end = levels.find(' ', at);
    if (end == std::string::npos) end = levels.size();
    const std::string level = levels.substr(at, end - at);
    const size_t colon = level.find(':');
    out += "<BoQBkdn><Type>" + level.substr(0, colon) + "</Type><Length>" +
           level.substr(colon + 1) + "</Length></BoQBkdn>";
    at = end + 1;
  }
  return out + "</BoQInfo>";
}

// The project info and owner address supply the six header lines that every CollectsEntries case
// expects. The LblPrj breaks over a line with indentation, and the header returns it as "Schule
// Nord", so header text comes back with its whitespace collapsed to one blank.
std::string Doc(const std::string& levels, const std::string& body,
                const std::string& ns = kNs33) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GAEB xmlns=\"" + ns +
         "\">\n <PrjInfo><NamePrj>P-1</NamePrj><LblPrj>Schule\n   Nord</LblPrj></PrjInfo>\n"
         " <Award><OWN><Address><Name1>Stadt</Name1><Street>Weg 1</Street><City>Ulm</City>"
         "</Address></OWN>\n  <BoQ>" +
         Levels(levels) + "<BoQBody>" + body + "</BoQBody></BoQ></Award></GAEB>\n";
}

std::string Item(const std::string& attributes, const std::string& inner) {
  return "<Item " + attributes + ">" + inner + "</Item>";
}

// Either part is left out when empty. Cases use this to test items whose short text must come from
// elsewhere, such as the first line of the long text in remark_and_missing_outline_text.
std::string Texts(const std::string& outline, const std::string& detail) {
  std::string out = "<Description><CompleteText>";
  if (!detail.empty()) out += "<DetailTxt>" + detail + "</DetailTxt>";
  if (!outline.empty())
    out += "<OutlineText><OutlTxt><TextOutlTxt>" + outline + "</TextOutlTxt></OutlTxt></OutlineText>";
  return out + "</CompleteText></Description>";
}

// A file and the entries the reader must make from it, in order. name also becomes the test
// instance's name.
struct Case {
  const char* name;
  std::string file;
  std::vector<ExpectedEntry> entries;
};

// Each expected entry holds a mark, the position, quantity, unit, short text, long text, tax rate
// and price. A "-" mark, as on categories, remarks and markup items, comes with an empty tax rate,
// while counted items show the 19 from the stack as "19,00". Quantities keep their written digits
// with the point turned into a comma: 12.500 becomes "12,500" and 2.5 becomes "2,5".
std::vector<Case> Cases() {
  // Long-text lines are joined with CR LF, so paragraphs, br and table cells each start a new
  // line. The expected strings hold single-byte characters where the file held two-byte UTF-8
  // sequences, so texts are converted to a single-byte code page.
  return {
      {"nested_categories_with_padding",
       Doc("BoQLevel:2 BoQLevel:2 Item:4",
           "<BoQCtgy RNoPart=\"1\"><LblTx><p><span>Erd</span>\n <span>arbeiten</span></p>"
           "<p>zwei</p></LblTx><BoQBody><BoQCtgy RNoPart=\"2\"><LblTx>Aushub</LblTx><BoQBody>"
           "<Itemlist>" +
               Item("RNoPart=\"10\"", "<Qty>12.500</Qty><QU>m3 </QU>" +
                                          Texts("<p><span>Boden</span></p>",
                                                "<Text><p>Boden l\xC3\xB6sen</p></Text>")) +
               "</Itemlist></BoQBody></BoQCtgy></BoQBody></BoQCtgy>"),
       {{"-", "01.", "", "", "Erdarbeiten zwei", "", "", ""},
        {"-", "01.02", "", "", "Aushub", "", "", ""},
        {"", "01.02.0010", "12,500", "m3", "Boden", "Boden l\xF6sen", "19,00", ""}}},
      {"item_with_index_and_level_skipped",
       Doc("BoQLevel:1 BoQLevel:1 Item:3 Index:1",
           "<BoQCtgy RNoPart=\"2\"><BoQBody><Itemlist>" +
               Item("RNoPart=\"1\" RNoIndex=\"A\"", "<Qty>1</Qty><QU>St</QU>") +
               "</Itemlist></BoQBody></BoQCtgy>"),
       {{"-", "2.", "", "", "", "", "", ""}, {"", "2.001.A", "1", "St", "", "", "19,00", ""}}},
      // The category's entry changes after its items have been read.
      {"category_label_after_its_items",
       Doc("BoQLevel:2 Item:4",
           "<BoQCtgy RNoPart=\"03\"><BoQBody><Itemlist>" +
               Item("RNoPart=\"10\"", "<Qty>2</Qty>" + Texts("Putz", "")) +
               "</Itemlist></BoQBody><LblTx>Sp\xC3\xA4t</LblTx></BoQCtgy>" +
               "<BoQCtgy RNoPart=\"04\"><LblTx>Vier</LblTx></BoQCtgy>"),
       {{"-", "03.", "", "", "Sp\xE4t", "", "", ""},
        {"", "03.0010", "2", "", "Putz", "", "19,00", ""},
        {"-", "04.", "", "", "Vier", "", "", ""}}},
      {"remark_and_missing_outline_text",
       Doc("BoQLevel:2 Item:4",
           "<BoQCtgy RNoPart=\"01\"><BoQBody><Itemlist><Remark>" +
               Texts("", "<Text><p>Hinweis eins</p><p>zwei</p></Text>") + "</Remark>" +
               Item("RNoPart=\"20\"",
                    "<Qty>3</Qty>" + Texts("", "<Text><p>Erste Zeile</p><p>Rest</p></Text>")) +
               "</Itemlist></BoQBody></BoQCtgy>"),
       {{"-", "01.", "", "", "", "", "", ""},
        {"-", "", "", "", "", "Hinweis eins\r\nzwei", "", ""},
        {"", "01.0020", "3", "", "Erste Zeile", "Erste Zeile\r\nRest", "19,00", ""}}},
      {"table_break_and_complement",
       Doc("Item:2",
           Item("RNoPart=\"1\"",
                Texts("Kurz",
                      "<Text><p>vor<br/>nach</p><table><tbody><tr><td><p>A</p></td>"
                      "<td>B</td></tr><tr><td>C</td><td/></tr></tbody></table>"
                      "<p>Fabrikat: <TextComplement Kind=\"Bidder\"><ComplCaption>Typ "
                      "</ComplCaption><ComplBody>....</ComplBody></TextComplement> ende"
                      "<image/></p></Text>"))),
       {{"", "01.", "", "", "Kurz",
         "vor\r\nnach\r\nA\r\nB\r\nC\r\n\r\nFabrikat: Typ .... ende", "19,00", ""}}},
      {"unit_prices_of_a_bid",
       Doc("Item:4", Item("RNoPart=\"1\"", "<Qty>2.5</Qty><QU>h</QU><UP>45.10</UP>"),
           "http://www.gaeb.de/GAEB_DA_XML/DA84/3.2"),
       {{"", "0001.", "2,5", "h", "", "", "19,00", "45,10"}}},
      {"namespace_of_version_3_0",
       Doc("Item:4", Item("RNoPart=\"1\"", ""), "http://www.gaeb.de/GAEB_DA_XML/200407"),
       {{"", "0001.", "", "", "", "", "19,00", ""}}},
      // Sub-descriptions continue the item's long text; their outlines and quantities are
      // not the item's.
      {"sub_descriptions",
       Doc("Item:4",
           Item("RNoPart=\"10\"",
                "<Qty>5</Qty><QU>m2</QU>" +
                    Texts("Trennwand", "<Text><p>Ausf\xC3\xBChrung wie folgt:</p></Text>") +
                    "<SubDescr><SubDNo>1</SubDNo>" +
                    Texts("Unterk.", "<Text><p>Unterkonstruktion<br/>verzinkt</p></Text>") +
                    "<Qty>0.000</Qty><QU>----</QU></SubDescr><SubDescr><SubDNo>2</SubDNo>" +
                    Texts("", "<Text><p/></Text>") + "</SubDescr><SubDescr><SubDNo>3</SubDNo>" +
                    Texts("", "<Text><p>Beplankung</p></Text>") + "</SubDescr>") +
               Item("RNoPart=\"20\"", "<SubDescr><SubDNo>1</SubDNo>" +
                                          Texts("", "<Text><p>Nur Unter</p><p>zwei</p></Text>") +
                                          "</SubDescr>")),
       {{"", "0010.", "5", "m2", "Trennwand",
         "Ausf\xFChrung wie folgt:\r\nUnterkonstruktion\r\nverzinkt\r\nBeplankung", "19,00", ""},
        {"", "0020.", "", "", "Nur Unter", "Nur Unter\r\nzwei", "19,00", ""}}},
      {"description_without_complete_text",
       Doc("Item:3",
           Item("RNoPart=\"004\"",
                "<Qty>800</Qty><QU>m\xC2\xB2</QU><Description><OutlineText><OutlTSA>No</OutlTSA>"
                "<OutlTxt><TextOutlTxt><span>Decken, Stahlbeton</span></TextOutlTxt></OutlTxt>"
                "</OutlineText><DetailTxt><ComplTSA>No</ComplTSA><Text><p>lang</p></Text>"
                "</DetailTxt></Description>")),
       {{"", "004.", "800", "m\xB2", "Decken, Stahlbeton", "lang", "19,00", ""}}},
      // A performance description: its label, else the first outline with text.
      {"performance_descriptions",
       Doc("Item:4",
           "<Itemlist><PerfDescr><PerfNo>1003</PerfNo><PerfLbl>Erneuerung der\n  Bänke</PerfLbl>" +
               Texts("erste", "<Text><p>Eins</p></Text>") +
               Texts("zweite", "<Text><p>Zwei</p></Text>") + "</PerfDescr><PerfDescr>" +
               Texts("", "<Text><p>Drei</p></Text>") + Texts("dritte", "") +
               Texts("vierte", "<Text><p>Vier</p></Text>") + "</PerfDescr></Itemlist>"),
       {{"-", "", "", "", "Erneuerung der B\xE4nke", "Eins\r\nZwei", "", ""},
        {"-", "", "", "", "dritte", "Drei\r\nVier", "", ""}}},
      // A label in pieces: the short text from its first label text, the whole as long text.
      {"category_label_in_pieces",
       Doc("BoQLevel:2 BoQLevel:2 Item:4",
           "<BoQCtgy RNoPart=\"2\"><LblTx><p>PE Rohrsystem</p><p/><p>Abwasser</p></LblTx>"
           "<TextComplement Kind=\"Bidder\"><ComplCaption>Hersteller: </ComplCaption>"
           "<ComplBody>'....'</ComplBody></TextComplement><LblTx><p>*vom Bieter "
           "einzutragen</p></LblTx><NotApplBoQ>No</NotApplBoQ><BoQBody><BoQCtgy RNoPart=\"1\">"
           "<LblTx><p>Rohre</p></LblTx><TextComplement><ComplCaption>Farbe</ComplCaption>"
           "</TextComplement><BoQBody/></BoQCtgy></BoQBody></BoQCtgy>"),
       {{"-", "02.", "", "", "PE Rohrsystem  Abwasser",
         "PE Rohrsystem\r\n\r\nAbwasser\r\nHersteller: '....'\r\n*vom Bieter einzutragen", "",
         ""},
        {"-", "02.01", "", "", "Rohre", "Rohre\r\nFarbe", "", ""}}},
      // Complements are words of their own, but not before closing punctuation.
      {"complements_are_words",
       Doc("Item:4",
           Item("RNoPart=\"1\"",
                Texts("", "<Text><span>des Bieters</span><span/></Text><TextComplement>"
                          "<ComplCaption>Fabrikat</ComplCaption><ComplBody>'...'</ComplBody>"
                          "<ComplTail/></TextComplement><Text><p>Fenster</p>Breite"
                          "</Text><TextComplement><ComplCaption/><ComplBody>'80'</ComplBody>"
                          "<ComplTail>cm</ComplTail></TextComplement><Text> und </Text>"
                          "<TextComplement><ComplCaption>Beschaffenheit </ComplCaption><ComplBody>"
                          "'stark abbl\xC3\xA4ttern'</ComplBody><ComplTail>,</ComplTail>"
                          "</TextComplement><Text>. Ende</Text>"))),
       {{"", "0001.", "", "", "des Bieters Fabrikat '...'",
         "des Bieters Fabrikat '...'\r\nFenster\r\nBreite '80' cm und Beschaffenheit "
         "'stark abbl\xE4ttern',. Ende",
         "19,00", ""}}},
      {"surcharge_items_keep_their_number",
       Doc("BoQLevel:1 Item:4 Index:1",
           "<BoQCtgy RNoPart=\"1\"><BoQBody><Itemlist>" + Item("RNoPart=\"10\"", "<Qty>1</Qty>") +
               "<MarkupItem RNoPart=\"40\"><MarkupType>IdentAsMark</MarkupType>" +
               Texts("Zuschlag Wetter", "<Text><p>Zuschlag auf alles</p></Text>") +
               "</MarkupItem><MarkupItem RNoPart=\"50\" RNoIndex=\"A\"/>"
               // The number as elements, as older files give it.
               "<MarkupItem><RNoPart>60</RNoPart><RNoIndex>B</RNoIndex></MarkupItem>"
               "<Item><RNoPart>70</RNoPart><RNoIndex>C</RNoIndex></Item></Itemlist></BoQBody>"
               "</BoQCtgy>"),
       {{"-", "1.", "", "", "", "", "", ""},
        {"", "1.0010", "1", "", "", "", "19,00", ""},
        {"-", "1.0040", "", "", "Zuschlag Wetter", "Zuschlag auf alles", "", ""},
        {"-", "1.0050.A", "", "", "", "", "", ""},
        {"-", "1.0060.B", "", "", "", "", "", ""},
        {"", "1.0070.C", "", "", "", "", "19,00", ""}}},
      // Signs without an ANSI form keep their meaning; others keep today's conversion.
      {"signs_without_ansi_form",
       Doc("Item:4",
           Item("RNoPart=\"1\" RNoIndex=\"\xE2\x89\xA4\"",
                Texts("\xE2\x89\xA4 160 A, \xE2\x89\xA5 2",
                      "<Text>\xE2\x89\xA0\xE2\x89\x88\xE2\x88\x9E \xE2\x82\xAC \xC4\x81</Text>"))),
       {{"", "0001.<=", "", "", "<= 160 A, >= 2", "<>~? \x80 a", "19,00", ""}}},
  };
}

// The suite is instantiated below with one instance per entry of Cases().
class XMLReader : public testing::TestWithParam<Case> {};

// The parts of the import document, as the host receives them.
std::string DocumentParts() {
  // The whole host document is serialized and then cut down to the span from the "Parts" key up to
  // the "],"Adress"" that follows. Only the parts are compared, not the addresses or other
  // sections.
  std::string text;
  document::TJSON::Serialize("", document::soSendToHost, text);
  document::TJSON::Discard();
  const size_t from = text.find("\"Parts\"");
  return text.substr(from, text.find("],\"Adress\"") - from);
}

// Each file is read twice. One run collects every entry and emits them together at the end; the
// other sets WriteWhenDone. The document parts of both runs must be equal, even in
// category_label_after_its_items, where an entry changes after its items were read.
TEST_P(XMLReader, CollectsEntries) {
  const Case& c = GetParam();
  TDXFDataStack stack;
  // A counted item shows this rate as "19,00"; without it, the rate is not what the expected
  // entries hold.
  stack.TaxRate = 19;
  std::vector<std::string> header;
  CollectGAEBXML(stack, c.file, header);
  ExpectEntries(stack, c.entries);
  // The header holds the project number, the project label with its line break collapsed, the bill
  // label, then the owner's name, street and city, in document order.
  EXPECT_EQ(header, (std::vector<std::string>{"P-1", "Schule Nord", "Los 1", "Stadt", "Weg 1", "Ulm"}));

  // Written into the document as each entry is done, the parts are those of all entries
  // written at the end.
  EmitDataLines(stack);
  const std::string atTheEnd = DocumentParts();
  TDXFDataStack asDone;
  asDone.TaxRate = 19;
  asDone.WriteWhenDone = true;
  CollectGAEBXML(asDone, c.file, header);
  EmitDataLines(asDone);
  // Count still gives the full number of entries when each one was written as it was done.
  EXPECT_EQ(asDone.Count(), c.entries.size());
  EXPECT_EQ(DocumentParts(), atTheEnd);
}

// The name lambda turns each case's name into the instance name, so a failure names the file that
// caused it.
INSTANTIATE_TEST_SUITE_P(Files, XMLReader, testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Additional texts outside the bill follow the other header lines in document order.
TEST(XMLReader, AdditionalTextsOutsideTheBillAreHeaderLines) {
  auto addText = [](const std::string& outline, const std::string& detail) {
    return "<AddText><OutlineAddText>" + outline + "</OutlineAddText><DetailAddText>" + detail +
           "</DetailAddText></AddText>";
  };
  // An AddText inside the bill's item list makes neither an entry nor a header line: the count
  // stays 0 and "im LV" is absent from the header.
  std::string file = Doc("Item:4", "<Itemlist>" + addText("im LV", "nicht") + "</Itemlist>");
  // These texts go inside and after OWN. An outline alone gives one line ("Bauherr"). An outline
  // with detail gives the outline, then each paragraph and list item, with the empty paragraph
  // kept as "". A wholly empty AddText adds nothing, and a detail-only one adds its paragraph.
  file.replace(file.find("</OWN>"), 6,
               addText("<p>Bauherr</p>", "") + "</OWN>" +
                   addText("<p>ATV DIN 18299</p>", "<p>0 Hinweise</p><p/><ul><li>eins</li></ul>") +
                   addText("", "") + addText("", "<p>nur lang</p>"));
  // A text placed after the award, just before the root closes, becomes the last header line.
  file.replace(file.find("</GAEB>"), 7, addText("Schluss", "") + "</GAEB>");
  // A second bill is not read, nor are the additional texts inside it.
  file.replace(file.find("</Award>"), 8,
               "<BoQ><BoQBody><Itemlist>" + addText("zweites LV", "nicht") +
                   "</Itemlist></BoQBody></BoQ></Award>");
  TDXFDataStack stack;
  std::vector<std::string> header;
  CollectGAEBXML(stack, file, header);
  EXPECT_EQ(stack.Count(), 0u);
  EXPECT_EQ(header, (std::vector<std::string>{"P-1", "Schule Nord", "Los 1", "Stadt", "Weg 1",
                                              "Ulm", "Bauherr", "ATV DIN 18299",
                                              "0 Hinweise", "", "eins", "nur lang",
                                              "Schluss"}));
}

// An alternative (a serial number other than its group's base 0) and a contingency without
// total are lines outside the total; everything else of the item stays what it was.
TEST(XMLReader, ItemKindsThatDoNotCount) {
  // The serial number is read as a number with blanks trimmed. "00" equals 0, the base of its
  // group, and counts; " 12 " is an alternative. WithTotal counts on its own but not when the item
  // is also an alternative (serial 3).
  const struct {
    const char* marks;
    const char* typLine;
  } cases[] = {
      {"", ""},
      {"<ALNGroupNo>1</ALNGroupNo><ALNSerNo>0</ALNSerNo>", ""},
      {"<ALNGroupNo>1</ALNGroupNo><ALNSerNo>1</ALNSerNo>", "-"},
      {"<ALNSerNo> 12 </ALNSerNo>", "-"},
      {"<ALNSerNo>00</ALNSerNo>", ""},
      {"<Provis>WithoutTotal</Provis>", "-"},
      {"<Provis>WithTotal</Provis>", ""},
      {"<Provis>WithTotal</Provis><ALNGroupNo>2</ALNGroupNo><ALNSerNo>3</ALNSerNo>", "-"},
      // Marks of another element (a sub-description) or another namespace are not the item's.
      {"<SubDescr><Provis>WithoutTotal</Provis></SubDescr>", ""},
      {"<x:ALNSerNo xmlns:x=\"urn:other\">1</x:ALNSerNo>", ""},
  };
  // Every read wraps the same item with its marks placed first. That way, any field other than
  // TypLine can be compared with the unmarked read.
  auto read = [](const std::string& marks) {
    TDXFDataStack stack;
    stack.TaxRate = 19;
    std::vector<std::string> header;
    CollectGAEBXML(stack,
                   Doc("Item:4", Item("RNoPart=\"10\"", marks +
                                                          "<Qty>12.500</Qty><QU>m2</QU>"
                                                          "<UP>45.10</UP>" +
                                                          Texts("Kurz", "<Text><p>Lang</p></Text>"))),
                   header);
    EXPECT_EQ(stack.Count(), 1u);
    return stack[0];
  };
  const TDataLineStack plain = read("");
  for (const auto& c : cases) {
    const TDataLineStack e = read(c.marks);
    SCOPED_TRACE(c.marks);
    EXPECT_EQ(e.TypLine, c.typLine);
    // Pointers to members let one loop compare eight fields. On "-" lines the tax rate and price
    // stay those of the counted item, unlike the markup items in Cases(), whose rate is empty.
    for (auto field : {&TDataLineStack::Position, &TDataLineStack::Quantity, &TDataLineStack::Unit,
                       &TDataLineStack::ShortText, &TDataLineStack::Number,
                       &TDataLineStack::LongText, &TDataLineStack::TaxRate,
                       &TDataLineStack::Price})
      EXPECT_EQ(e.*field, plain.*field);
  }
}

// Puts a byte order mark first, then pairs each byte with a zero byte in the order the endianness
// requires. This is only right for ASCII input, since no byte is decoded. For example, "ab"
// little-endian becomes FF FE 61 00 62 00.
std::string Utf16(const std::string& ascii, bool bigEndian) {
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char c : ascii) {
    if (bigEndian) out += '\0';
    out += c;
    if (!bigEndian) out += '\0';
  }
  return out;
}

// The Latin-1 file holds the raw byte B2 and declares ISO-8859-1. The UTF-8 file writes the same
// sign as the reference &#178; instead.
TEST(XMLReader, EncodingsOtherThanUtf8) {
  const std::string body = Item("RNoPart=\"1\"", "<QU>m\xB2</QU>");
  std::string latin1 = Doc("Item:4", body);
  latin1.replace(latin1.find("UTF-8"), 5, "ISO-8859-1");
  std::string utf8 = Doc("Item:4", Item("RNoPart=\"1\"", "<QU>m&#178;</QU>"));
  // 17 is the length of ` encoding="UTF-8"`. Without the declaration, the UTF-16 copies made from
  // this file are told apart by their byte order mark alone.
  utf8.replace(utf8.find(" encoding=\"UTF-8\""), 17, "");
  // All three encodings must give the same single-byte unit.
  for (const std::string& file : {latin1, Utf16(utf8, false), Utf16(utf8, true)}) {
    TDXFDataStack stack;
    std::vector<std::string> header;
    CollectGAEBXML(stack, file, header);
    ASSERT_EQ(stack.Count(), 1u);
    EXPECT_EQ(stack[0].Unit, "m\xB2");
  }
}

// Without the second argument, a UTF-8 GAEB file is reported only as plain XML, and a UTF-16 one
// not at all. With it, GAEB XML, the tagged form (a "#begin[GAEB]" line) and the fixed-record form
// (a line starting "00") are each recognised.
TEST(XMLReader, DetectionNeedsTheSwitch) {
  const std::string utf8 = Doc("Item:4", "");
  EXPECT_EQ(TDXFDataStack::DetectFormatOfText(utf8), kFormatXML);
  EXPECT_EQ(TDXFDataStack::DetectFormatOfText(utf8, true), kFormatGAEBXML);
  std::string plain = utf8;
  plain.replace(plain.find(" encoding=\"UTF-8\""), 17, "");
  for (bool bigEndian : {false, true}) {
    const std::string wide = Utf16(plain, bigEndian);
    EXPECT_EQ(TDXFDataStack::DetectFormatOfText(wide), kFormatNotGAEB);  // refused all the same
    EXPECT_EQ(TDXFDataStack::DetectFormatOfText(wide, true), kFormatGAEBXML);
  }
  EXPECT_EQ(TDXFDataStack::DetectFormatOfText("#begin[GAEB]\n", true), kFormatTagged);
  EXPECT_EQ(TDXFDataStack::DetectFormatOfText("00 record\n", true), kFormatGAEB90);
}

// Returns the runtime_error's text, or "accepted" when the read succeeds; exceptions of any other
// type are not caught here.
std::string Message(const std::string& file) {
  TDXFDataStack stack;
  std::vector<std::string> header;
  try {
    CollectGAEBXML(stack, file, header);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "accepted";
}

// The place of an error is each parser's own (expat here, XmlLite on Windows): the line is
// checked, the column only for being one.
std::string Malformed(int line) {
  return "Die GAEB-XML-Datei ist fehlerhaft (Zeile " + std::to_string(line) + ", Spalte ";
}

TEST(XMLReader, RefusesMalformedHostileAndForeignFiles) {
  const std::string unsupported = "Format nicht unterst\xFCtzt.";
  std::string deep = "<?xml version=\"1.0\"?>\n<GAEB xmlns=\"" + std::string(kNs33) + "\">";
  for (int i = 0; i < 300; ++i) deep += "<a>";
  std::string bomb =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE GAEB [\n <!ENTITY a \"aaaaaaaaaa\">\n"
      " <!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n <!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">\n"
      "]>\n<GAEB xmlns=\"" + std::string(kNs33) + "\">&c;</GAEB>";
  const struct {
    const char* name;
    std::string file;
    std::string message;  // whole, or up to the column
  } cases[] = {
      {"unclosed", "<?xml version=\"1.0\"?>\n<GAEB>\n  <Award>\n</GAEB>", Malformed(4)},
      {"doctype", "<?xml version=\"1.0\"?>\n<!DOCTYPE GAEB>\n<GAEB/>", Malformed(2)},
      {"entity bomb", bomb, Malformed(2)},
      {"external entity",
       "<?xml version=\"1.0\"?>\n<!DOCTYPE GAEB [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\n"
       "<GAEB>&x;</GAEB>",
       Malformed(2)},
      {"too deep", deep, Malformed(2)},
      {"no bill", "<?xml version=\"1.0\"?>\n<GAEB xmlns=\"" + std::string(kNs33) +
                      "\"><PrjInfo><NamePrj>x</NamePrj></PrjInfo></GAEB>",
       unsupported},
      {"bill outside an award", "<?xml version=\"1.0\"?>\n<GAEB xmlns=\"" + std::string(kNs33) +
                                    "\"><BoQ><BoQBody/></BoQ></GAEB>",
       unsupported},
      {"not GAEB", "<?xml version=\"1.0\"?>\n<html><body/></html>", unsupported},
      {"GAEB in a foreign namespace",
       Doc("Item:4", "", "http://www.gaeb.de/GAEB_DA_XML/DA83/9.9"), unsupported},
  };
  // A refused format must match the whole message. A malformed file must match up to the column,
  // then show a column of at least 1 followed directly by ")."; the column's value is left to each
  // parser.
  for (const auto& c : cases) {
    const std::string got = Message(c.file);
    if (c.message == unsupported) {
      EXPECT_EQ(got, c.message) << c.name;
      continue;
    }
    ASSERT_EQ(got.substr(0, c.message.size()), c.message) << c.name << ": " << got;
    const std::string rest = got.substr(c.message.size());
    EXPECT_GE(std::atoi(rest.c_str()), 1) << c.name << ": " << got;
    EXPECT_EQ(rest.substr(rest.find_first_not_of("0123456789")), ").") << c.name << ": " << got;
  }
}

// Every phase's namespace is read; whether a file holds a bill is its content's to say.
TEST(XMLReader, EveryPhaseWithABill) {
  // Each of these phase namespaces must give the one item, with its quantity "2" kept as written.
  const std::string body = Item("RNoPart=\"1\"", "<Qty>2</Qty>");
  for (const char* ns : {"http://www.gaeb.de/GAEB_DA_XML/DA80/3.2",
                         "http://www.gaeb.de/GAEB_DA_XML/DA86/3.3",
                         "http://www.gaeb.de/GAEB_DA_XML/DA87/3.3",
                         "http://www.gaeb.de/GAEB_DA_XML/200407"}) {
    TDXFDataStack stack;
    std::vector<std::string> header;
    CollectGAEBXML(stack, Doc("Item:4", body, ns), header);
    ASSERT_EQ(stack.Count(), 1u) << ns;
    EXPECT_EQ(stack[0].Quantity, "2") << ns;
  }
  // An invoice holds its bill in Invoice, not in an award.
  std::string invoice = Doc("Item:4", body, "http://www.gaeb.de/GAEB_DA_XML/DA89/3.3");
  invoice.replace(invoice.find("<Award>"), 7, "<Invoice>");
  invoice.replace(invoice.find("</Award>"), 8, "</Invoice>");
  // The phase code must match exactly. A letter in it, a two-digit or four-digit code, DA90, and
  // DA80 with version 3.1 instead of 3.2 are all refused.
  for (const std::string ns : {"DA8A/3.3", "DA80/3.1", "DA90/3.3", "DA8/3.3", "DA800/3.3"}) {
    EXPECT_FALSE(IsGAEBXMLNamespace("http://www.gaeb.de/GAEB_DA_XML/" + ns)) << ns;
  }
  // Once the bill is moved from Award to Invoice, the file is reported as an unsupported format,
  // like the bill outside an award.
  EXPECT_EQ(Message(invoice), "Format nicht unterst\xFCtzt.");
}

}  // namespace
}  // namespace import
