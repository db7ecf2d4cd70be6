// One bill in two file forms: the host must get the same positions whichever form it came in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/codepages.h"
#include "platform/locale.h"
#include "platform/process.h"
#include "platform/xml_events.h"
#include "stub_session.h"
#include "support/support.h"
#include "testing/host_settings.h"
#include "testing/json_reader.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Runs the GAEB2JSON program on corpus files that hold one bill in different forms (fixed GAEB 90
// .D83, tagged .P83, XML .X83) and compares the parts it reports. ImportFile starts the program
// with the host's TAXH setting and --xml, reads the JSON it prints, and copies the order's header
// text and each part's fields into Part records. Filters (Positions, Structure, Remarks) and
// normalizers (Pieces, Number, Collapsed, Words) then let the parameterized tests compare both
// forms entry by entry, in order. TextWords parses the XML file itself to check that each word of
// its texts reaches the imported texts. Every test skips when its corpus files are absent.
struct Part {
  std::string typLine, position, unit, quantity, shortText, price, longText;
};

struct Import {
  std::vector<Part> parts;
  std::string header;
};

// A nonzero exit code is recorded as a failure, but the output is still parsed. Output that is not
// JSON gives an empty Import. A missing order or Parts member returns what was gathered so far, so
// the header is kept when only the parts are missing. The short text comes from Description1.
Import ImportFile(const fs::path& file) {
  Import result;
  const auto r = platform::RunProcess(
      ProgramPath(GAEB2JSON),
      {file.string(), "--taxh", testing_support::HostSettingValue("TAXH"), "--xml"});
  EXPECT_EQ(r.exitCode, 0) << file.string() << ": " << r.err;
  const auto doc = testing_support::ReadJson(r.out);
  if (!doc) {
    ADD_FAILURE() << file.string() << ": no JSON";
    return result;
  }
  const testing_support::JsonValue* order = testing_support::DocumentOrder(*doc);
  if (order == nullptr) return result;
  result.header = order->Text("HeaderText");
  const testing_support::JsonValue* parts = order->Member("Parts");
  if (parts == nullptr) return result;
  for (const testing_support::JsonValue& p : parts->items) {
    result.parts.push_back({p.Text("TypLine"), p.Text("Position"), p.Text("Unit"),
                            p.Text("Quantity"), p.Text("Description1"), p.Text("Price"),
                            p.Text("LongText")});
  }
  return result;
}

std::vector<Part> ImportParts(const fs::path& file) { return ImportFile(file).parts; }

// Exporters pad ordinal numbers with zeros or blanks: the pieces agree as numbers.
std::vector<long long> Pieces(const std::string& position) {
  // Splits at each dot, trims every piece, drops empty pieces and reads the rest as decimal
  // integers, so padding no longer matters: "01. 2.010" gives {1, 2, 10}, as does "1.2.10". The
  // loop runs while start <= size so that the last piece is read; an empty position gives an empty
  // vector.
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

// Trims the text and reads it with the platform's decimal separator, so the quantities and prices
// of the two forms are compared as values rather than as spellings.
long double Number(const std::string& text) {
  return support::TextToFloatOrZero(support::Trim(text), platform::DecimalSeparator());
}

// A remark is a text line ("-") without a position whose short or long text holds more than
// blanks.
bool IsRemark(const Part& p) {
  return p.typLine == "-" && p.position.empty() &&
         !(support::Trim(p.shortText).empty() && support::Trim(p.longText).empty());
}

// Only entries with an empty TypLine count as positions here; groups and text lines are left out.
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

// Positions are paired by their index, so both forms must list them in the same order and in the
// same number. Units are trimmed but short texts must match exactly. Remarks are counted over all
// parts, not only over the positions.
TEST_P(FormPair, GAEB90AndTaggedAgree) {
  const fs::path corpus = fs::path(ProgramPath(GAEB_CORPUS));
  const fs::path d83 = corpus / "gaeb90" / (std::string(GetParam()) + ".D83");
  const fs::path p83 = corpus / "gaeb2000" / (std::string(GetParam()) + ".P83");
  if (!fs::is_regular_file(d83) || !fs::is_regular_file(p83))
    GTEST_SKIP() << "no corpus pair at " << corpus.string() << "; configure GAEB_CORPUS_DIR";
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

// Each run of spaces, tabs, CRs and LFs becomes one space, and leading and trailing blanks are
// dropped: " a \r\n b " gives "a b".
std::string Collapsed(const std::string& text) {
  std::string out;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
    if (blank && (out.empty() || out.back() == ' ')) continue;
    out += blank ? ' ' : c;
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Positions and groups: what both forms of a bill must agree on.
std::vector<Part> Structure(const std::vector<Part>& parts) {
  // Keeps positions and every entry that has an ordinal number, such as groups, and drops
  // unnumbered text lines.
  std::vector<Part> out;
  for (const Part& p : parts)
    if (p.typLine.empty() || !p.position.empty()) out.push_back(p);
  return out;
}

// The words of every text the mapping takes from the file, in ANSI.
class TextWords : public platform::XmlHandler {
 public:
  // inText_ counts the open text elements, so text nested inside another text element is still
  // collected, and text outside them is ignored.
  void StartElement(std::string_view, std::string_view name, const platform::XmlAttribute*,
                    size_t) override {
    if (name == "LblTx" || name == "Text" || name == "TextOutlTxt") ++inText_;
  }
  void EndElement(std::string_view, std::string_view name) override {
    if (name == "LblTx" || name == "Text" || name == "TextOutlTxt") --inText_;
    // Flushes any pending word at every element end, so a word never runs across an element
    // boundary.
    Word();
  }
  void Text(std::string_view utf8) override {
    if (inText_ == 0) return;
    for (char c : utf8) {
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
        Word();
      else
        word_ += c;
    }
  }
  std::vector<std::string> words;

 private:
  // The parser hands over UTF-8, while the importer writes ANSI. Each word is therefore converted
  // from code page 65001 to wide and then to ANSI before it is compared.
  void Word() {
    if (word_.empty()) return;
    std::u16string wide;
    platform::MultiByteToWide(65001, word_, wide);
    words.push_back(platform::WideToAnsi(wide));
    word_.clear();
  }
  int inText_ = 0;
  std::string word_;
};

struct XMLTwin {
  const char* name;
  // Whether the tagged twin pads its ordinal numbers with zeros as the XML does (some exporters
  // pad with blanks: "1  10" gives 1.10 where the XML gives 1.010).
  bool zeroPadded;
};

class XMLPair : public testing::TestWithParam<XMLTwin> {};

// The XML and tagged files of one bill (exporters spell the extension either way); empty
// paths where the corpus lacks them.
std::pair<fs::path, fs::path> Twins(const std::string& name) {
  // Tries the upper-case extension first and then the lower-case one. If either file is missing,
  // both paths come back empty, so checking x83 alone is enough.
  const fs::path corpus = fs::path(ProgramPath(GAEB_CORPUS));
  fs::path x83 = corpus / "gaebxml" / (name + ".X83");
  fs::path p83 = corpus / "gaeb2000" / (name + ".P83");
  if (!fs::is_regular_file(x83)) x83 = corpus / "gaebxml" / (name + ".x83");
  if (!fs::is_regular_file(p83)) p83 = corpus / "gaeb2000" / (name + ".p83");
  if (!fs::is_regular_file(x83) || !fs::is_regular_file(p83)) return {};
  return {x83, p83};
}

// Compares type, numeric pieces, the exact position text (only for zero-padded twins), quantity,
// trimmed unit and collapsed short text.
TEST_P(XMLPair, XMLAndTaggedAgree) {
  const auto [x83, p83] = Twins(GetParam().name);
  if (x83.empty())
    GTEST_SKIP() << "no corpus pair at " << ProgramPath(GAEB_CORPUS) << "; configure GAEB_CORPUS_DIR";
  const Import xml = ImportFile(x83);
  const std::vector<Part> a = Structure(xml.parts);
  const std::vector<Part> b = Structure(ImportParts(p83));
  ASSERT_FALSE(a.empty());
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE("entry " + std::to_string(i) + ": " + a[i].position + " / " + b[i].position);
    EXPECT_EQ(a[i].typLine, b[i].typLine);
    EXPECT_EQ(Pieces(a[i].position), Pieces(b[i].position));
    if (GetParam().zeroPadded) {
      EXPECT_EQ(a[i].position, b[i].position);
    }
    EXPECT_EQ(Number(a[i].quantity), Number(b[i].quantity)) << a[i].quantity << " / " << b[i].quantity;
    EXPECT_EQ(support::Trim(a[i].unit), support::Trim(b[i].unit));
    EXPECT_EQ(Collapsed(a[i].shortText), Collapsed(b[i].shortText));
  }

  // The XML header and every part's short and long text are joined into one string, and each XML
  // word only has to occur somewhere in it as a substring.
  std::string all = xml.header;
  for (const Part& p : xml.parts) all += p.shortText + "\n" + p.longText + "\n";
  TextWords words;
  platform::XmlError error;
  ASSERT_TRUE(platform::ParseXml(ReadBytes(x83.string()), words, error)) << error.reason;
  ASSERT_FALSE(words.words.empty());
  for (const std::string& word : words.words)
    EXPECT_NE(all.find(word), std::string::npos) << "missing: " << word;
}

// Words as a comparison sees them: quotation marks, control bytes and no-break spaces are each
// exporter's own, as is "&#38;" written out in a tagged text.
std::vector<std::string> Words(std::string text) {
  // Every "&#38;" is replaced before splitting, so the tagged form's spelled-out ampersand
  // compares equal to a plain one.
  for (size_t at; (at = text.find("&#38;")) != std::string::npos;) text.replace(at, 5, "&");
  std::vector<std::string> words;
  std::string word;
  // The appended space flushes the last word.
  for (char c : text + " ") {
    const auto u = static_cast<unsigned char>(c);
    // Double quotes, the ANSI quotation bytes 0x84 and 0x93, and control bytes other than CR, LF
    // and tab are dropped without splitting a word.
    if (u == '"' || u == 0x84 || u == 0x93 || (u < ' ' && c != '\r' && c != '\n' && c != '\t'))
      continue;
    // A no-break space (0xA0) splits words just as an ordinary blank does.
    if (c == ' ' || c == '\r' || c == '\n' || c == '\t' || u == 0xA0) {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  return words;
}

// The tagged twin's additional texts stand in its header; the XML's are its award's.
TEST_P(XMLPair, HeaderCarriesTheAdditionalTextsOfTheTaggedTwin) {
  const auto [x83, p83] = Twins(GetParam().name);
  if (x83.empty())
    GTEST_SKIP() << "no corpus pair at " << ProgramPath(GAEB_CORPUS) << "; configure GAEB_CORPUS_DIR";
  const std::string tagged = ImportFile(p83).header;
  const std::string xml = ImportFile(x83).header;
  // The tagged header's first line holds its project and award data, in its own layout.
  const std::vector<std::string> taggedWords = Words(tagged.substr(tagged.find("\r\n") + 2));
  const std::vector<std::string> xmlWords = Words(xml);
  // The check runs one way only: each tagged word must be a whole word of the XML header, but the
  // XML header may hold more.
  for (const std::string& word : taggedWords)
    EXPECT_NE(std::find(xmlWords.begin(), xmlWords.end(), word), xmlWords.end())
        << "missing: " << word;
}

INSTANTIATE_TEST_SUITE_P(Corpus, XMLPair,
                         testing::Values(XMLTwin{"ddrews__LV_Los01", true},
                                         XMLTwin{"ddrews__LV_Los02", true},
                                         XMLTwin{"ddrews__1561 - 02_ROHBAUARBEITEN", false},
                                         XMLTwin{"ddrews__1561 - 07_FLACHDACHABDICHTUNGSARBEITEN", false},
                                         XMLTwin{"ddrews__Flechtingen GS AA", false}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so the
                           // eight-character prefix is cut and every other character becomes '_':
                           // "ddrews__1561 - 02_ROHBAUARBEITEN" gives "1561___02_ROHBAUARBEITEN".
                           std::string n = std::string(info.param.name).substr(8);
                           for (char& c : n)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

// Matches the position text exactly, padding included, and returns the first match or null.
const Part* Find(const std::vector<Part>& parts, const std::string& position) {
  for (const Part& p : parts)
    if (p.position == position) return &p;
  return nullptr;
}

bool Has(const std::string& text, const std::string& piece) {
  return text.find(piece) != std::string::npos;
}

// The structures of real exporters, each by an example of the publisher's sample bill.
TEST(XMLCorpus, SampleBillWithSpecialElements) {
  const fs::path file = fs::path(ProgramPath(GAEB_CORPUS)) / "gaebxml" /
                        "MartinDemberger__Musterdatei_3.1_2008-001.X83";
  if (!fs::is_regular_file(file))
    GTEST_SKIP() << "no " << file.string() << "; configure GAEB_CORPUS_DIR";
  const Import bill = ImportFile(file);
  // Sub-descriptions continue the item's long text.
  const Part* wall = Find(bill.parts, "1.10.15.0010");
  ASSERT_NE(wall, nullptr);
  EXPECT_EQ(wall->shortText, "Trennwand bis 3,5 m 100 mm F 30");
  EXPECT_TRUE(Has(wall->longText, "Ausf\xFChrung wie folgt:\r\nUnterkonstruktion\r\n"));
  EXPECT_TRUE(Has(wall->longText, "\r\nD\xE4mmschicht\r\n"));
  EXPECT_TRUE(Has(wall->longText, "\r\nBeplankung, beidseitig,"));
  // A performance description is titled by its label.
  size_t labelled = 0;
  // The label must title exactly one text line, so a repeated or missing label both fail.
  for (const Part& p : bill.parts)
    labelled += p.typLine == "-" && p.shortText == "Erneuerungsbeschichtung der Garteneinrichtungen";
  EXPECT_EQ(labelled, 1u);
  // Six surcharge items: text lines with their ordinal numbers.
  for (const char* position : {"1.30.10.0040", "1.30.20.0040", "1.30.20.0050", "1.30.20.0070",
                               "1.30.30.0030", "1.30.30.0040"}) {
    // Each surcharge item must come out as a text line that keeps its ordinal number but has no
    // quantity and no price.
    const Part* markup = Find(bill.parts, position);
    ASSERT_NE(markup, nullptr) << position;
    EXPECT_EQ(markup->typLine, "-") << position;
    EXPECT_TRUE(markup->quantity.empty() && markup->price.empty()) << position;
  }
  // Find cannot return null here, because the loop above asserted every one of these positions.
  EXPECT_EQ(Find(bill.parts, "1.30.10.0040")->shortText,
            "Zuschlag wegen schlechten \xE4u\xDF" "eren Bedingungen");
  // Text complements are words of their own.
  std::string all;
  for (const Part& p : bill.parts) all += p.longText + "\n";
  EXPECT_TRUE(Has(all, "Ausf\xFChrung des Bieters Fabrikat '"));
  EXPECT_TRUE(Has(all, "Breite '80' cm und H\xF6he '90' cm."));
  EXPECT_TRUE(Has(all, "Beschaffenheit 'stark abbl\xE4ttern" "d',\r\n"));
  // The award's additional texts, before and after the bill, end the header; list items are
  // paragraphs.
  EXPECT_TRUE(Has(bill.header, "79879 GAEBhausen\r\nVertragliche Regelungen oder \xC4hnliches\r\n"));
  EXPECT_TRUE(Has(bill.header, "beginnt.\r\n\r\nDiese Texte sind als Aufz\xE4hlungen"));
  EXPECT_TRUE(Has(bill.header, "\r\nSchlussbemerkungen:\r\nMit Abgabe des Angebotes"));
}

// A category label split by a bidder's complement.
TEST(XMLCorpus, CategoryLabelInPieces) {
  const fs::path file = fs::path(ProgramPath(GAEB_CORPUS)) / "gaebxml" / "systori__gaeb3.x83";
  if (!fs::is_regular_file(file))
    GTEST_SKIP() << "no " << file.string() << "; configure GAEB_CORPUS_DIR";
  const Import bill = ImportFile(file);
  // The category is found by its exact two-level position text.
  const Part* category = Find(bill.parts, "09.02");
  ASSERT_NE(category, nullptr);
  EXPECT_EQ(category->shortText.substr(0, 41), "PE Rohrsystem  PE Abwassersystem f\xFCr Entw");
  EXPECT_EQ(category->longText.substr(0, 17), "PE Rohrsystem\r\n\r\n");
  EXPECT_TRUE(Has(category->longText,
                  "liefern und montieren.\r\n\r\nangebotener Hersteller und Typ: '....."));
  const std::string end = "\r\n*vom Bieter einzutragen\r\n (Gew\xE4hlter Hersteller und Typ ist "
                          "einzutragen)";
  // The long text must end exactly with these bytes.
  EXPECT_EQ(category->longText.substr(category->longText.size() - end.size()), end);
}

// The same prefix cut as for XMLPair; the remaining names are already valid test names.
INSTANTIATE_TEST_SUITE_P(Corpus, FormPair,
                         testing::Values("ddrews__LV_Los01", "ddrews__LV_Los02"),
                         [](const auto& info) { return std::string(info.param).substr(8); });

}  // namespace
}  // namespace e2e
