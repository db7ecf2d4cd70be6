/*
 * Parses fixed documents with ParseXml, which drives an XmlHandler through start-element, text and
 * end-element calls, and compares what the handler received with expected results. Recorder turns
 * those calls into one comparable string and joins adjacent text, while Digest keeps only counts
 * and a 64-bit hash, so large corpus bills and generated documents can be checked without storing
 * their events. Cases cover namespaces, entities, encodings, refused document types, error places,
 * the depth limit, exceptions thrown from a handler and large inputs. Utf16Le and Utf8ToUtf16Le
 * produce UTF-16 input from the same texts, so the same expectations apply across encodings.
 */
#include "platform/xml_events.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>
#include <string>
#include <utility>

#include "testing/test_files.h"
#include "testing/test_text.h"

#ifdef _WIN32
#include <windows.h>
#endif

// expat on POSIX, XmlLite on Windows: every expectation here holds for both parsers.
namespace {

// Events as one string: <{ns}name a="v">, [text] and </{ns}name>. Adjacent texts are joined,
// since where a parser splits a run of text is its own business.
class Recorder : public platform::XmlHandler {
 public:
  // Text seen before this tag is flushed first, so it sits in brackets ahead of the element;
  // attributes appear in the order the parser delivers them.
  void StartElement(std::string_view ns, std::string_view localName,
                    const platform::XmlAttribute* attributes, size_t count) override {
    Flush();
    trace += '<';
    Name(ns, localName);
    for (size_t i = 0; i < count; ++i) {
      trace += ' ';
      Name(attributes[i].ns, attributes[i].localName);
      trace += "=\"";
      trace += attributes[i].value;
      trace += '"';
    }
    trace += '>';
    // Counts start tags only; the depth test compares this with how many elements were opened
    // before a refusal.
    ++elements;
  }
  // Text is only buffered, so several calls for one run of text end in one bracket pair, as with
  // [ab] around a comment.
  void Text(std::string_view utf8) override { text_ += utf8; }
  void EndElement(std::string_view ns, std::string_view localName) override {
    Flush();
    trace += "</";
    Name(ns, localName);
    trace += '>';
  }

  // Flushing here keeps text that no later event has written out yet.
  std::string Trace() {
    Flush();
    return trace;
  }

  std::string trace;
  size_t elements = 0;

 private:
  // An empty namespace writes no braces, so unqualified names show bare, as in <r>.
  void Name(std::string_view ns, std::string_view localName) {
    if (!ns.empty()) {
      trace += '{';
      trace += ns;
      trace += '}';
    }
    trace += localName;
  }
  void Flush() {
    if (text_.empty()) return;
    trace += '[';
    trace += text_;
    trace += ']';
    text_.clear();
  }
  std::string text_;
};

// Wine is told apart by the wine_get_version export of its ntdll; off Windows this is always
// false.
bool UnderWine() {
#ifdef _WIN32
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
  return false;
#endif
}

// UTF-16 LE bytes with their byte-order mark.
std::string Utf16Le(std::u16string_view text) {
  // Each code unit goes low byte first behind the FF FE mark; characters above U+FFFF must already
  // be surrogate pairs, as u"" literals make them.
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

// Long traces that differ are told by their first difference, not printed whole.
void ExpectTrace(const std::string& got, const std::string& want) {
  // Below 10,000 bytes together, EXPECT_EQ prints both; otherwise the search runs over the shorter
  // length, so at is at most that length and both substr calls stay in range.
  if (got.size() + want.size() < 10'000) {
    EXPECT_EQ(got, want);
    return;
  }
  const size_t at = static_cast<size_t>(
      std::mismatch(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(std::min(got.size(), want.size())), want.begin()).first -
      got.begin());
  EXPECT_TRUE(got == want) << got.size() << " bytes against " << want.size()
                           << ", first difference at " << at << ": \"" << got.substr(at, 40)
                           << "\" against \"" << want.substr(at, 40) << "\"";
}

// Elements in more namespaces than a parser would keep track of, each in the next one, each
// name of an element and an attribute in its own; the trace that gives.
std::pair<std::string, std::string> ManyNamespaces(int count) {
  // Each e declares its own default namespace and a prefix o, so count 3000 gives 6000 namespace
  // URIs; e and f take the default of that e, the attribute takes o's URI.
  std::string bytes = "<r>", trace = "<r>";
  for (int i = 0; i < count; ++i) {
    const std::string ns = "urn:n" + std::to_string(i), other = "urn:o" + std::to_string(i);
    bytes += "<e xmlns=\"" + ns + "\" xmlns:o=\"" + other + "\"><f o:a=\"" +
             std::to_string(i) + "\">t</f></e>";
    trace += "<{" + ns + "}e><{" + ns + "}f {" + other + "}a=\"" + std::to_string(i) + "\">[t]</{" +
             ns + "}f></{" + ns + "}e>";
  }
  return {bytes + "</r>", trace + "</r>"};
}

TEST(XmlEvents, DocumentsGiveTheSameEventsOnEverySystem) {
  const auto [manyNamespaces, manyNamespacesTrace] = ManyNamespaces(3000);
  // Longer than any buffer a parser takes its input or its events in.
  const std::string longText = testing_support::Repeat("ab\xC3\xA4\n", 700'000);
  const std::string longValue = testing_support::Repeat("cd\xE2\x82\xAC ", 600'000);
  // In the line-ends case CR LF in the attribute becomes one blank, since line ends are normalised
  // to LF before attribute values are; the CDATA case splits ]]> over two sections because one
  // section cannot hold it.
  struct Case {
    const char* what;
    std::string bytes;
    std::string trace;
  } cases[] = {
      {"namespaces and local names",
       R"(<a:r xmlns:a="urn:a" xmlns="urn:d"><c x="1" a:y="2"/><a:c/></a:r>)",
       R"(<{urn:a}r><{urn:d}c x="1" {urn:a}y="2"></{urn:d}c><{urn:a}c></{urn:a}c></{urn:a}r>)"},
      {"xml prefix", R"(<r xml:lang="de"/>)",
       R"(<r {http://www.w3.org/XML/1998/namespace}lang="de"></r>)"},
      {"predefined entities and character references",
       R"(<r a="&lt;&amp;&quot;&apos;&gt;&#65;">&lt;&gt;&amp;&apos;&quot;&#65;&#x20AC;&#228;</r>)",
       "<r a=\"<&\"'>A\">[<>&'\"A\xE2\x82\xAC\xC3\xA4]</r>"},
      {"CDATA", "<r>a<![CDATA[<x>&amp;]]]]><![CDATA[>]]>b</r>", "<r>[a<x>&amp;]]>b]</r>"},
      {"empty elements", R"(<r><e/><f a="1" /><g></g></r>)",
       R"(<r><e></e><f a="1"></f><g></g></r>)"},
      {"blanks before the root element", "\n  <r/>\n", "<r></r>"},
      {"comments and processing instructions are no events",
       "<?xml version=\"1.0\"?><!--c--><r><?pi x?>a<!--c-->b</r><!--c-->", "<r>[ab]</r>"},
      {"whitespace inside the root is text, around it nothing",
       "<?xml version=\"1.0\"?>\n<r>\n  <a> </a>\t<b/>\n</r>\n",
       "<r>[\n  ]<a>[ ]</a>[\t]<b></b>[\n]</r>"},
      {"line ends", "<r a=\"x\r\ny\">a\r\nb\rc</r>", "<r a=\"x y\">[a\nb\nc]</r>"},
      {"attribute values normalised", "<r a=\"x\ty\nz \"/>", "<r a=\"x y z \"></r>"},
      {"UTF-8 without a byte-order mark", "<gr\xC3\xB6\xC3\x9Fte \xC3\xA4=\"\xE2\x82\xAC\"/>",
       "<gr\xC3\xB6\xC3\x9Fte \xC3\xA4=\"\xE2\x82\xAC\"></gr\xC3\xB6\xC3\x9Fte>"},
      {"UTF-8 with a byte-order mark",
       "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><r>\xC3\xA4</r>",
       "<r>[\xC3\xA4]</r>"},
      {"UTF-16 LE with a byte-order mark",
       Utf16Le(
           u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<r a=\"\u00E4\">\u20AC\U0001F600</r>"),
       "<r a=\"\xC3\xA4\">[\xE2\x82\xAC\xF0\x9F\x98\x80]</r>"},
      {"UTF-16 LE with a byte-order mark and no declaration", Utf16Le(u"<r>\u00DF</r>"),
       "<r>[\xC3\x9F]</r>"},
      {"ISO-8859-1 named in the declaration",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<r a=\"\xE4\">\xFC\xDF\xA4</r>",
       "<r a=\"\xC3\xA4\">[\xC3\xBC\xC3\x9F\xC2\xA4]</r>"},
      {"a namespace declared again for a while",
       R"(<r xmlns="urn:a"><e xmlns="urn:b"><f/></e><e/></r>)",
       R"(<{urn:a}r><{urn:b}e><{urn:b}f></{urn:b}f></{urn:b}e><{urn:a}e></{urn:a}e></{urn:a}r>)"},
      {"thousands of namespaces", manyNamespaces, manyNamespacesTrace},
      {"long text and a long attribute value",
       "<r a=\"" + longValue + "\"><e>" + longText + "</e>" + longText + "</r>",
       "<r a=\"" + longValue + "\"><e>[" + longText + "]</e>[" + longText + "]</r>"},
  };
  // A fresh recorder per case; the error position is printed only to explain a failed parse.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Recorder recorder;
    platform::XmlError error;
    EXPECT_TRUE(platform::ParseXml(c.bytes, recorder, error))
        << error.line << ":" << error.column << " " << error.reason;
    ExpectTrace(recorder.Trace(), c.trace);
  }
}

// Wine's XmlLite falls short of the standard here: a character reference above U+FFFF loses its
// upper bits, &#13; in text and &#9; in an attribute become blanks, an undefined entity passes as
// text. expat and the XmlLite of Windows itself keep to the standard.
TEST(XmlEvents, CharacterReferencesAndUndefinedEntitiesAsTheStandardSays) {
  if (UnderWine()) GTEST_SKIP() << "Wine's XmlLite differs here";
  const struct {
    std::string bytes, trace;
  } cases[] = {
      {"<r>&#x1F600;</r>", "<r>[\xF0\x9F\x98\x80]</r>"},
      {"<r>a&#13;&#10;b</r>", "<r>[a\r\nb]</r>"},
      {"<r a=\"&#9;&#10;&#13;\"/>", "<r a=\"\t\n\r\"></r>"},
  };
  for (const auto& c : cases) {
    Recorder recorder;
    platform::XmlError error;
    EXPECT_TRUE(platform::ParseXml(c.bytes, recorder, error)) << c.bytes;
    EXPECT_EQ(recorder.Trace(), c.trace);
  }
  Recorder recorder;
  platform::XmlError error;
  EXPECT_FALSE(platform::ParseXml("<r>\n  a&e;</r>", recorder, error));
  EXPECT_EQ(error.line, 2);
}

TEST(XmlEvents, RefusedAndMalformedDocumentsFailAtTheirPlace) {
  // Each entity repeats the one before ten times, so a of 10 characters grows to 10^9 for i; the
  // expected place 2:1 is the DOCTYPE, so the refusal comes before any expansion.
  const std::string laughs =
      "<?xml version=\"1.0\"?>\n"
      "<!DOCTYPE r [\n"
      " <!ENTITY a \"aaaaaaaaaa\">\n"
      " <!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n"
      " <!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">\n"
      " <!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">\n"
      " <!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">\n"
      " <!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">\n"
      " <!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\">\n"
      " <!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\">\n"
      " <!ENTITY i \"&h;&h;&h;&h;&h;&h;&h;&h;&h;&h;\">\n"
      "]>\n"
      "<r>&i;</r>\n";
  // Columns count characters, not bytes or UTF-16 units, and the byte-order mark takes none: in
  // the BOM case <r> fills columns 1 to 3, the four-byte character 4, <a x="1" 5 to 12, so the
  // error is at the </r> in column 13; a 39-character UTF-16 declaration before the same text
  // gives 52.
  struct Case {
    const char* what;
    std::string bytes;
    long line;
    long column;  // 0: the parsers disagree, any place on the line will do
  } cases[] = {
      {"document type", "<?xml version=\"1.0\"?>\n<!DOCTYPE r>\n<r/>", 2, 1},
      {"entity bomb in the internal subset", laughs, 2, 1},
      {"external entity", "<!DOCTYPE r [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>\n<r>&e;</r>", 1,
       1},
      {"external document type", "<!DOCTYPE r SYSTEM \"http://127.0.0.1:9/r.dtd\">\n<r/>", 1, 1},
      {"document type over two lines",
       "<?xml version=\"1.0\"?>\n  <!DOCTYPE r\n  SYSTEM \"r.dtd\">\n<r/>", 2, 3},
      {"document type after blanks", "\n  <!DOCTYPE r>\n<r/>", 2, 3},
      {"unbound prefix", "<r>\n <a:b/></r>", 2, 2},
      {"unbound attribute prefix", "<r>\n<a b:c=\"1\"/></r>", 2, 1},
      {"mismatched end tag", "<r>\n<a>\n</r>", 3, 0},
      {"unclosed element at the end", "<r>\n<a>text", 2, 8},
      {"unclosed start tag", "<r>\n  \xC3\xA4\xC3\xA4<a x=\"1\"</r>", 2, 13},
      {"unclosed start tag after a character outside the BMP",
       "<r>\n\xF0\x9F\x98\x80<a x=\"1\"</r>", 2, 10},
      {"the same in UTF-16", Utf16Le(u"<r>\n\U0001F600<a x=\"1\"</r>"), 2, 10},
      {"the same in UTF-16 behind its declaration",
       Utf16Le(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><r>\U0001F600<a x=\"1\"</r>"), 1, 52},
      {"the same in UTF-8 behind a byte-order mark",
       "\xEF\xBB\xBF<r>\xF0\x9F\x98\x80<a x=\"1\"</r>", 1, 13},
      {"the same in ISO-8859-1 behind its declaration",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\xE4\xE4<a x=\"1\"</r>", 1, 57},
      {"second root element", "<r/>\n<s/>", 2, 1},
      {"no element", "", 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Recorder recorder;
    platform::XmlError error;
    EXPECT_FALSE(platform::ParseXml(c.bytes, recorder, error));
    EXPECT_EQ(error.line, c.line) << error.reason;
    if (c.column != 0) {
      EXPECT_EQ(error.column, c.column) << error.reason;
    } else {
      EXPECT_GE(error.column, 1) << error.reason;
    }
    EXPECT_FALSE(error.reason.empty());
    // Nothing of a refused document type reaches the handler, least of all an expansion.
    if (c.bytes.find("<!DOCTYPE") != std::string::npos) {
      EXPECT_EQ(recorder.Trace(), "");
    }
  }
}

TEST(XmlEvents, NestingDeeperThanTheLimitIsRefused) {
  for (int depth : {platform::kXmlMaxDepth, platform::kXmlMaxDepth + 1}) {
    SCOPED_TRACE(depth);
    // Each start tag is on its own line, so the one past the limit begins line depth at column 1,
    // and the handler has seen depth - 1 start tags when the parse is refused.
    const std::string bytes = testing_support::Repeat("<e>\n", static_cast<size_t>(depth)) +
                              testing_support::Repeat("</e>", static_cast<size_t>(depth));
    Recorder recorder;
    platform::XmlError error;
    const bool parsed = platform::ParseXml(bytes, recorder, error);
    if (depth <= platform::kXmlMaxDepth) {
      EXPECT_TRUE(parsed) << error.line << ":" << error.column << " " << error.reason;
      EXPECT_EQ(recorder.elements, static_cast<size_t>(depth));
    } else {
      EXPECT_FALSE(parsed);
      EXPECT_EQ(error.line, depth);
      EXPECT_EQ(error.column, 1);
      EXPECT_EQ(recorder.elements, static_cast<size_t>(depth - 1));
    }
  }
}

// A reader above the seam gives up by throwing: the exception leaves the parse at once, and the
// next parse starts afresh.
TEST(XmlEvents, AnExceptionFromTheHandlerEndsTheParse) {
  // Records as Recorder does and throws at the start of b, after the event is recorded, so the
  // trace ends with <b>.
  class Thrower : public Recorder {
   public:
    void StartElement(std::string_view ns, std::string_view localName,
                      const platform::XmlAttribute* attributes, size_t count) override {
      Recorder::StartElement(ns, localName, attributes, count);
      if (localName != "b") return;
      // Time for a parser that runs ahead of the handler to fill what it may and wait.
      if (slow) std::this_thread::sleep_for(std::chrono::milliseconds(300));
      throw std::runtime_error("enough");
    }
    bool slow = false;
  };
  // The second document is long enough that a parser running ahead of the handler has to wait.
  const std::string rest = testing_support::Repeat("<c>z</c>\n", 2'000'000);
  // Short, long, then short again: the third parse checks that nothing of the abandoned long parse
  // carries over.
  for (const std::string& after : {std::string("<c/>"), rest, std::string("<c/>")}) {
    Thrower thrower;
    // Only the long document waits in the handler.
    thrower.slow = after.size() > 100;
    platform::XmlError error;
    EXPECT_THROW(platform::ParseXml("<a>x<b/>y" + after + "</a>", thrower, error),
                 std::runtime_error);
    EXPECT_EQ(thrower.Trace(), "<a>[x]<b>");
  }
}

// Counts and folds the events without keeping them.
class Digest : public platform::XmlHandler {
 public:
  // Attribute values are folded with an empty second part; elements counts start tags only.
  void StartElement(std::string_view ns, std::string_view localName,
                    const platform::XmlAttribute* attributes, size_t count) override {
    ++elements;
    Fold("<", ns, localName);
    for (size_t i = 0; i < count; ++i) {
      Fold(" ", attributes[i].ns, attributes[i].localName);
      Fold("=", attributes[i].value, {});
    }
  }
  void Text(std::string_view utf8) override {
    // textBytes sums the UTF-8 bytes as delivered, which do not depend on how the text is split.
    textBytes += utf8.size();
    // Split texts fold as one: each byte on its own.
    for (char c : utf8) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3u;
  }
  void EndElement(std::string_view ns, std::string_view localName) override {
    Fold(">", ns, localName);
  }

  size_t elements = 0;
  size_t textBytes = 0;
  // The 64-bit FNV-1a offset basis; each byte is xored in and the hash multiplied by the FNV
  // prime.
  uint64_t hash = 0xCBF29CE484222325u;

 private:
  // The | between the two parts keeps ns "ab" with name "c" apart from ns "a" with name "bc".
  void Fold(std::string_view mark, std::string_view a, std::string_view b) {
    for (std::string_view part : {mark, a, std::string_view("|"), b}) {
      for (char c : part) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3u;
    }
  }
};


// UTF-8 as UTF-16 LE with a byte-order mark.
std::string Utf8ToUtf16Le(std::string_view utf8) {
  std::u16string text;
  for (size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    // The lead byte alone sets the length: below 0x80 one byte, below 0xE0 two, below 0xF0 three,
    // else four; continuation bytes are not checked.
    const int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    // 0x7F >> length keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three,
    // 0x07 for four.
    char32_t c = length == 1 ? b : b & (0x7F >> length);
    for (int k = 1; k < length; ++k)
      c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += static_cast<size_t>(length);
    // Above the BMP a surrogate pair: U+1F600 less 0x10000 is 0xF600, giving 0xD800 + 0x3D =
    // 0xD83D and 0xDC00 + 0x200 = 0xDE00.
    if (c >= 0x10000) {
      text += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      text += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      text += static_cast<char16_t>(c);
    }
  }
  return Utf16Le(text);
}

// The public bills in GAEB DA XML give the same events, to the byte, from both parsers, and
// the same again when stored as UTF-16.
TEST(XmlEvents, CorpusBillsGiveTheSameEventsOnEverySystem) {
  const std::filesystem::path folder = std::filesystem::path(GAEB_CORPUS) / "gaebxml";
  if (!std::filesystem::is_directory(folder))
    GTEST_SKIP() << "no corpus at " << folder << "; configure GAEB_CORPUS_DIR";
  const struct {
    const char* file;
    size_t elements, textBytes;
    uint64_t hash;
  } bills[] = {
      {"ddrews__1561 - 02_ROHBAUARBEITEN.X83", 2153, 110284, 0xBE0EC2FEB843A0E4u},
      {"ddrews__1561 - 07_FLACHDACHABDICHTUNGSARBEITEN.X83", 2103, 108274, 0x8C0AD5A9220A21CFu},
      {"ddrews__Flechtingen GS AA.x83", 18163, 252425, 0x4FEAB450C22B6865u},
      {"ddrews__LV_Los01.X83", 373, 12489, 0x6A0307E478816769u},
      {"ddrews__LV_Los02.X83", 2747, 100685, 0xADB156C335ECC788u},
  };
  for (const auto& bill : bills) {
    SCOPED_TRACE(bill.file);
    const std::string bytes = testing_support::ReadBytes(folder / bill.file);
    ASSERT_FALSE(bytes.empty());
    Digest digest;
    platform::XmlError error;
    EXPECT_TRUE(platform::ParseXml(bytes, digest, error))
        << error.line << ":" << error.column << " " << error.reason;
    EXPECT_EQ(digest.elements, bill.elements);
    EXPECT_EQ(digest.textBytes, bill.textBytes);
    EXPECT_EQ(digest.hash, bill.hash);

    // The UTF-8 mark is stripped because Utf16Le writes its own, and the 16-character
    // encoding="UTF-8" is replaced so the declaration matches the new bytes.
    std::string utf8 = bytes.substr(bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0);
    const size_t name = utf8.find("encoding=\"UTF-8\"");
    ASSERT_NE(name, std::string::npos);
    utf8.replace(name, 16, "encoding=\"UTF-16\"");
    Digest wide;
    EXPECT_TRUE(platform::ParseXml(Utf8ToUtf16Le(utf8), wide, error))
        << error.line << ":" << error.column << " " << error.reason;
    // Only the hash is compared: an equal hash means the UTF-16 file gave the same UTF-8 events as
    // the original.
    EXPECT_EQ(wide.hash, bill.hash);
  }
}

// Time grows with the size only: a 10 MB document of 625,000 elements parses. (Wine's XmlLite
// needs some 7 s for 50 MB, too long for every run.)
TEST(XmlEvents, ALargeDocumentParses) {
  // 10,000,000 / 16 gives 625,000 elements.
  const size_t count = 10'000'000 / 16;
  const std::string bytes = "<r>" + testing_support::Repeat("<e a=\"1\">t</e>\n", count) + "</r>";
  Digest digest;
  platform::XmlError error;
  EXPECT_TRUE(platform::ParseXml(bytes, digest, error)) << error.line << ":" << error.reason;
  EXPECT_EQ(digest.elements, count + 1);
  // Each element gives two text bytes: its t and the line feed after it inside the root.
  EXPECT_EQ(digest.textBytes, 2 * count);
}

}  // namespace
