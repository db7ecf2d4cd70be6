#include "document/json_writer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <ostream>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "document/ansi_tables.h"
#include "document/json_list.h"
#include "document/number_text.h"
#include "platform/clock.h"
#include "platform/codepages.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "support/support.h"

namespace document {
namespace {

// What one ANSI byte becomes in the text. Entries are copied whole (8 bytes) and the write
// position then moves by len, so every write needs 8 bytes of room.
struct Escape {
  uint8_t len;
  char seq[7];
};

struct WriterTables {
  unsigned codePage = 0;
  const AnsiTables* ansi = nullptr;
  Escape ofByte[256];
  Escape ofNarrowUnit[256];  // a unit below 0x100, converted and escaped
  bool plainUnit[256];       // the unit leaves as the same single byte
  bool asciiPlain = false;   // so do all printable ASCII units but the three escaped ones
  bool latin1Plain = false;  // and all units 0xA0..0xFF
  size_t wideRoomPerUnit = 0;  // the most one unit of a wide text can take, escaped
  // An ANSI text written as a string goes through the code units it stands for: where every
  // byte is one unit, these say at once what each byte becomes, as the fields above do for units.
  bool ansiDirect = false;
  Escape ofAnsiByte[256];
  bool plainAnsiByte[256];
  bool ansiAsciiPlain = false;
  bool ansiLatin1Plain = false;
};

Escape EscapeOf(uint8_t b) {
  Escape e{};
  auto set = [&e](const char* s) {
    e.len = static_cast<uint8_t>(std::strlen(s));
    std::memcpy(e.seq, s, e.len);
  };
  static const char kHex[] = "0123456789ABCDEF";
  switch (b) {
    case 0x22: set("\\\""); break;
    case 0x2F: set("\\/"); break;
    case 0x5C: set("\\\\"); break;
    case 0x08: set("\\b"); break;
    case 0x09: set("\\t"); break;
    case 0x0A: set("\\n"); break;
    case 0x0C: set("\\f"); break;
    case 0x0D: set("\\r"); break;
    case 0x80: set("\\u20ac"); break;
    default:
      if (b < 0x20) {
        const char code[] = {'\\', 'u', '0', '0', kHex[b >> 4], kHex[b & 15], 0};
        set(code);
      } else {
        e.len = 1;
        e.seq[0] = static_cast<char>(b);
      }
  }
  return e;
}

std::unique_ptr<WriterTables> BuildWriterTables(const AnsiTables& ansi) {
  auto t = std::make_unique<WriterTables>();
  t->codePage = ansi.codePage;
  t->ansi = &ansi;
  for (int b = 0; b < 256; ++b) t->ofByte[b] = EscapeOf(static_cast<uint8_t>(b));
  for (int u = 0; u < 256; ++u) {
    const uint8_t b =
        ansi.singleByte ? ansi.FromWide(static_cast<char16_t>(u)) : static_cast<uint8_t>(u);
    t->ofNarrowUnit[u] = t->ofByte[b];
    t->plainUnit[u] = ansi.singleByte && t->ofByte[b].len == 1 && b == u;
  }
  t->asciiPlain = true;
  for (int u = 0x20; u < 0x7F; ++u)
    if (u != '"' && u != '/' && u != '\\' && !t->plainUnit[u]) t->asciiPlain = false;
  // A unit becomes one byte, escaped to at most six; a surrogate becomes the code page's stand-in.
  size_t room = 6;
  room = std::max(room, 6 * ansi.loneSurrogate.size());
  room = std::max(room, (6 * ansi.surrogatePair.size() + 1) / 2);
  t->wideRoomPerUnit = room;
  t->latin1Plain = t->asciiPlain;
  for (int u = 0xA0; u < 0x100; ++u)
    if (!t->plainUnit[u]) t->latin1Plain = false;
  t->ansiDirect = ansi.singleByte;
  for (int b = 0; b < 256; ++b) {
    const char16_t u = ansi.toWide[b];
    if (u >= 0xD800 && u <= 0xDFFF) t->ansiDirect = false;  // no byte stands for half a pair
    t->ofAnsiByte[b] = u < 0x100 ? t->ofNarrowUnit[u] : t->ofByte[ansi.FromWide(u)];
    t->plainAnsiByte[b] =
        t->ofAnsiByte[b].len == 1 && static_cast<uint8_t>(t->ofAnsiByte[b].seq[0]) == b;
  }
  t->ansiAsciiPlain = true;
  for (int b = 0x20; b < 0x7F; ++b)
    if (b != '"' && b != '/' && b != '\\' && !t->plainAnsiByte[b]) t->ansiAsciiPlain = false;
  t->ansiLatin1Plain = t->ansiAsciiPlain;
  for (int b = 0xA0; b < 0x100; ++b)
    if (!t->plainAnsiByte[b]) t->ansiLatin1Plain = false;
  return t;
}

const WriterTables& CurrentWriterTables() {
  static std::unique_ptr<WriterTables> cached;
  const AnsiTables& ansi = CurrentAnsiTables();
  if (!cached || cached->ansi != &ansi || cached->codePage != ansi.codePage)
    cached = BuildWriterTables(ansi);
  return *cached;
}

// A guess at the length of a value's text, made before it is written so that the output is
// reserved once. A small container is counted whole; of a big one the first items are, and the
// rest at their average: the parts of a document are alike. Texts count a byte per unit and
// numbers their longest form, and the caller adds room for escapes, since a guess too short
// moves the whole text once it is outgrown.
class LengthEstimate {
 public:
  // adopting: items written ahead that the text will take over (see TkxJSONwritten) count
  // nothing, since no room is taken for them.
  explicit LengthEstimate(bool adopting = false) : adopting_(adopting) {}

  size_t Of(const TZVCustomJSON& value) {
    if (budget_ > 0) --budget_;
    switch (value.KindCode()) {
      case js_Number: return kNumberTextMax;
      case js_String: return Text(static_cast<const TkxJSONstring&>(value).TextValue);
      case js_Boolean: return 5;
      case js_Null: return 4;
      case js_List: {
        const auto& items = static_cast<const TZVSONList&>(value).Items;
        return Items(items.size(), [&](size_t i) { return Of(*items[i]); });
      }
      case js_Object: {
        const TZVJSON::MemberArray& members = static_cast<const TZVJSON&>(value).Members();
        return Items(members.size(), [&](size_t i) { return Member(members[i]); });
      }
      default:
        if (auto* member = dynamic_cast<const TkxJSONobjectmethod*>(&value)) return Member(*member);
        if (auto* written = dynamic_cast<const TkxJSONwritten*>(&value))
          return adopting_ && written->Lead > 0 ? 0 : written->Text.size() - written->Lead;
        return 0;
    }
  }

 private:
  static constexpr size_t kSampled = 64;  // items counted of each container

  static size_t Text(const CompactText& text) { return text.size() + 2; }
  size_t Member(const TkxJSONobjectmethod& member) {
    return Text(member.MemberName) + 1 + (member.MemberValue ? Of(*member.MemberValue) : 4);
  }
  // Brackets and commas, and the items. Once the budget is spent, each container counts its
  // first item only, so a deep document costs its depth and no more.
  template <class F>
  size_t Items(size_t n, F&& of) {
    size_t counted = 0, length = 0;
    while (counted < n && (counted == 0 || (counted < kSampled && budget_ > 0)))
      length += of(counted++);
    if (counted < n) length += (n - counted) * ((length + counted - 1) / counted);
    return length + n + 2;
  }

  size_t budget_ = 4096;  // values counted in all
  const bool adopting_;
};

// The output: one string, written in place. Its capacity is reserved up front from the
// document's size (pages never written are never taken, so a generous reservation costs
// address space only), and its length is moved on in steps just ahead of the writing, so the
// zero fill that lengthening does lands in pages about to be written anyway. Only a text that
// outgrows the reservation is moved, doubling. A text built in pieces and joined at the end
// would take fresh pages twice and copy the whole text once more.
class Output {
 public:
  static constexpr size_t kSlack = 8;  // escapes are copied as whole 8-byte entries

  char* Begin(size_t expected) {
    text_.reserve(std::max(expected, kFirst));
    const size_t first = std::min(text_.capacity(), kStep);
    platform::PrepareForWriting(text_.data(), first);
    text_.resize(first);
    end_ = text_.data() + text_.size();
    return text_.data();
  }
  // Makes room for n bytes at the write position p; gives the position to write at.
  char* Need(char* p, size_t n) {
    if (static_cast<size_t>(end_ - p) >= n) return p;
    return Grow(p, n);
  }
  std::string Take(char* p) {
    text_.resize(static_cast<size_t>(p - text_.data()));
    return std::move(text_);
  }
  // Continues in `text` when exactly `lead` bytes are written: they go into its first bytes,
  // and p moves to its end. False, and nothing changed, otherwise.
  bool Adopt(char*& p, std::string& text, size_t lead) {
    if (lead == 0 || static_cast<size_t>(p - text_.data()) != lead || text.size() < lead)
      return false;
    std::memcpy(text.data(), text_.data(), lead);
    text_ = std::move(text);
    text.clear();
    end_ = text_.data() + text_.size();
    p = end_;
    return true;
  }

 private:
  static constexpr size_t kStep = 256 * 1024;
  static constexpr size_t kFirst = 4096;  // a small document takes no more

  [[gnu::noinline]] char* Grow(char* p, size_t n) {
    const size_t used = static_cast<size_t>(p - text_.data());
    const size_t wanted = used + n;
    if (wanted > text_.capacity()) {
      text_.resize(used);  // only what is written moves
      text_.reserve(std::max(wanted, text_.capacity() * 2));
    }
    const size_t size = std::min(text_.capacity(), std::max(wanted, used + kStep));
    // The pages a step takes are provided at once; the resize then fills them.
    platform::PrepareForWriting(text_.data() + text_.size(), size - text_.size());
    text_.resize(size);
    end_ = text_.data() + text_.size();
    return text_.data() + used;
  }

  std::string text_;
  char* end_ = nullptr;
};

// Which of sixteen units would not leave as they are (bit i for unit i): below 0x20, the quote,
// the solidus, the backslash, 0x7F and the high units, except 0xA0..0xFF when the code page
// keeps those. Only used when every other unit below 0x80 leaves unchanged.
class PlainScan {
 public:
#if defined(__SSE2__)
  PlainScan(const bool*, bool latin1Plain)
      : highFloor_(_mm_set1_epi8(latin1Plain ? static_cast<char>(0x9F) : 0x7F)) {}
#else
  PlainScan(const bool* plain, bool) : plain_(plain) {}
#endif

  uint32_t NotPlain16(const uint8_t* s) const {
#if defined(__SSE2__)
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    // Signed bytes: below 0x20 takes in 0x80..0xFF, of which 0xA0..0xFF may be plain.
    const __m128i high = _mm_cmplt_epi8(x, _mm_setzero_si128());
    const __m128i keptHigh = _mm_and_si128(_mm_cmpgt_epi8(x, highFloor_), high);
    __m128i marked = _mm_andnot_si128(keptHigh, _mm_cmplt_epi8(x, _mm_set1_epi8(0x20)));
    marked = _mm_or_si128(marked, _mm_cmpeq_epi8(x, _mm_set1_epi8('"')));
    marked = _mm_or_si128(marked, _mm_cmpeq_epi8(x, _mm_set1_epi8('/')));
    marked = _mm_or_si128(marked, _mm_cmpeq_epi8(x, _mm_set1_epi8('\\')));
    marked = _mm_or_si128(marked, _mm_cmpeq_epi8(x, _mm_set1_epi8(0x7F)));
    return static_cast<uint32_t>(_mm_movemask_epi8(marked));
#else
    uint32_t marked = 0;
    for (int i = 0; i < 16; ++i) marked |= static_cast<uint32_t>(!plain_[s[i]]) << i;
    return marked;
#endif
  }

 private:
#if defined(__SSE2__)
  __m128i highFloor_;
#else
  const bool* plain_;
#endif
};

// How the bytes of a string leave: the code units below 0x100 of a text, or the bytes of an ANSI
// text. asciiPlain: every printable ASCII byte but the three escaped ones leaves as it is, and
// the scan finds the others sixteen at a time.
struct ByteEscapes {
  const Escape* escapes;
  const bool* plain;
  bool asciiPlain;
  const PlainScan& scan;
};

// Escaped lengths of a string's content, without its quotes.
size_t NarrowLength(const ByteEscapes& t, std::string_view units) {
  const auto* s = reinterpret_cast<const uint8_t*>(units.data());
  const size_t n = units.size();
  size_t length = n, i = 0;
  if (t.asciiPlain) {
    for (; i + 16 <= n; i += 16)
      for (uint32_t marked = t.scan.NotPlain16(s + i); marked != 0; marked &= marked - 1)
        length += t.escapes[s[i + std::countr_zero(marked)]].len - 1u;
  }
  for (; i < n; ++i) length += t.escapes[s[i]].len - 1u;
  return length;
}

size_t BytesLength(const WriterTables& t, std::string_view bytes) {
  size_t length = 0;
  for (unsigned char b : bytes) length += t.ofByte[b].len;
  return length;
}

// Walks the units of a wide text as the ANSI conversion sees them: a high surrogate followed
// by a low one is one character.
template <class F>
void ForEachAnsiPiece(const AnsiTables& ansi, std::string_view bytes, F&& f) {
  const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t n = bytes.size() / 2;
  for (size_t i = 0; i < n; ++i) {
    const char16_t u = static_cast<char16_t>(s[2 * i] | (s[2 * i + 1] << 8));
    if (u >= 0xD800 && u <= 0xDFFF) {
      const bool pair = u <= 0xDBFF && i + 1 < n && (s[2 * i + 3] & 0xFC) == 0xDC;
      if (pair) ++i;
      for (unsigned char b : pair ? ansi.surrogatePair : ansi.loneSurrogate) f(b);
    } else {
      f(ansi.FromWide(u));
    }
  }
}

size_t WideLength(const WriterTables& t, std::string_view bytes) {
  size_t length = 0;
  ForEachAnsiPiece(*t.ansi, bytes, [&](uint8_t b) { length += t.ofByte[b].len; });
  return length;
}

std::string ConvertToAnsi(const CompactText& text) {
  std::string bytes;
  platform::WideToMultiByte(platform::kCodePageAnsi, text.ToWide(), bytes);
  return bytes;
}

class TextWriter {
 public:
  TextWriter(const WriterTables& tables, size_t expected, bool freeing = false)
      : t_(tables), scan_(tables.plainUnit, tables.latin1Plain),
        ansiScan_(tables.plainAnsiByte, tables.ansiLatin1Plain),
        units_{tables.ofNarrowUnit, tables.plainUnit, tables.asciiPlain, scan_},
        ansiBytes_{tables.ofAnsiByte, tables.plainAnsiByte, tables.ansiAsciiPlain, ansiScan_},
        p_(out_.Begin(expected)),
        freeing_(freeing) {}

  std::string Take() { return out_.Take(p_); }

  void Value(const TZVCustomJSON& value) {
    switch (value.KindCode()) {
      case js_Number: return Number(static_cast<const TkxJSONnumber&>(value).NumberValue);
      case js_String: return String(static_cast<const TkxJSONstring&>(value).TextValue);
      case js_Boolean:
        return static_cast<const TkxJSONboolean&>(value).FlagValue ? Raw("true", 4)
                                                                     : Raw("false", 5);
      case js_Null: return Raw("null", 4);
      case js_List: return List(static_cast<const TZVSONList&>(value));
      case js_Object: return Object(static_cast<const TZVJSON&>(value));
      default:
        if (auto* member = dynamic_cast<const TkxJSONobjectmethod*>(&value)) return Member(*member);
        if (auto* written = dynamic_cast<const TkxJSONwritten*>(&value)) Written(*written);
    }
  }

  void Written(const TkxJSONwritten& items) {
    // Taken down as it is written: where all written so far fits its lead, its text becomes the
    // output, and the items are neither copied nor held twice.
    if (freeing_ && out_.Adopt(p_, const_cast<TkxJSONwritten&>(items).Text, items.Lead)) return;
    Raw(items.Text.data() + items.Lead, items.Text.size() - items.Lead);
  }
  void Lead(size_t n) {
    p_ = out_.Need(p_, n);
    std::memset(p_, ' ', n);
    p_ += n;
  }

  // As Object writes an object whose members hold these texts as strings.
  void AnsiObject(const CompactText* names, const std::string_view* values, size_t count) {
    Byte('{');
    for (size_t i = 0; i < count; ++i) {
      if (i > 0) Byte(',');
      String(names[i]);
      Byte(':');
      if (values[i].empty())
        Raw("\"\"", 2);
      else if (t_.ansiDirect)
        NarrowString(ansiBytes_, values[i]);
      else
        String(CompactText::FromAnsi(values[i]));
    }
    Byte('}');
  }
  void Comma() { Byte(','); }

 private:
  static constexpr size_t kRoomPerUnit = 6;  // "\u001B" is the longest escape
  static constexpr size_t kMeasureAbove = 4096;
  static constexpr size_t kSlack = Output::kSlack;

  void Raw(const char* s, size_t n) {
    p_ = out_.Need(p_, n);
    std::memcpy(p_, s, n);
    p_ += n;
  }
  void Byte(char c) {
    p_ = out_.Need(p_, 1);
    *p_++ = c;
  }

  void Number(long double value) {
    char buffer[kNumberTextMax];
    Raw(buffer, FormatNumberText(value, buffer));
  }

  // The document's values come from a pool in the order they were made, so the walk reads
  // memory nearly in order and the hardware fetches ahead better than hints would.
  void List(const TZVSONList& list) {
    Byte('[');
    bool first = true;
    for (const auto& item : list.Items) {
      if (!first) Byte(',');
      first = false;
      Value(*item);
      // The writer was given the document to take down: the list is its own.
      if (freeing_) const_cast<std::unique_ptr<TZVCustomJSON>&>(item).reset();
    }
    Byte(']');
  }

  void Object(const TZVJSON& object) {
    Byte('{');
    bool first = true;
    for (const TkxJSONobjectmethod& member : object.Members()) {
      if (!first) Byte(',');
      first = false;
      Member(member);
    }
    Byte('}');
  }

  // Names and string values are most of a document: they are written here, and only
  // containers and the rarer leaves go through Value.
  void Member(const TkxJSONobjectmethod& member) {
    String(member.MemberName);
    Byte(':');
    const TZVCustomJSON* value = member.MemberValue.get();
    if (!value)
      Raw("null", 4);
    else if (value->KindCode() == js_String)
      String(static_cast<const TkxJSONstring*>(value)->TextValue);
    else
      Value(*value);
  }

  // Most names and many values are short texts kept in place: when all their units leave
  // unchanged, the sixteen bytes are copied whole.
  [[gnu::always_inline]] void String(const CompactText& text) {
    size_t n;
    const uint8_t* raw = text.InPlaceNarrow(n);
    if (!raw || !t_.asciiPlain || (scan_.NotPlain16(raw) & ((1u << n) - 1))) return OtherString(text);
    char* q = out_.Need(p_, 18);
    q[0] = '"';
    std::memcpy(q + 1, raw, 16);
    q[n + 1] = '"';
    p_ = q + n + 2;
  }

  [[gnu::noinline]] void OtherString(const CompactText& text) {
    if (text.empty()) return Raw("\"\"", 2);
    if (!t_.ansi->singleByte) return ConvertedString(text);
    if (text.IsNarrow()) return NarrowString(units_, text.NarrowUnits());
    WideString(text.WideBytes());
  }

  // Units below 0x100: runs of plain units go out as they are, sixteen at a time; the rest
  // through the table.
  void NarrowString(const ByteEscapes& t, std::string_view units) {
    const auto* s = reinterpret_cast<const uint8_t*>(units.data());
    const uint8_t* const end = s + units.size();
    // Locals, so that the stores into the text cannot make the compiler reload the tables.
    const bool* const plain = t.plain;
    const Escape* const escapes = t.escapes;
    // Room for the worst case, but a long text is measured, so that it does not ask for six
    // times its size. Sixteen units are copied whole even where fewer are kept.
    const size_t room = units.size() > kMeasureAbove ? NarrowLength(t, units)
                                                     : units.size() * kRoomPerUnit;
    char* q = out_.Need(p_, room + 2 + 16);
    *q++ = '"';
    if (t.asciiPlain) {
      while (s + 16 <= end) {
        const uint32_t marked = t.scan.NotPlain16(s);
        std::memcpy(q, s, 16);
        if (marked == 0) {
          q += 16;
          s += 16;
          continue;
        }
        const int kept = std::countr_zero(marked);
        q += kept;
        s += kept;
        const Escape& e = escapes[*s++];
        std::memcpy(q, &e.seq, sizeof e.seq);
        q += e.len;
      }
    }
    for (; s < end; ++s) {
      if (plain[*s]) {
        *q++ = static_cast<char>(*s);
      } else {
        const Escape& e = escapes[*s];
        std::memcpy(q, &e.seq, sizeof e.seq);
        q += e.len;
      }
    }
    *q++ = '"';
    p_ = q;
  }

  // A text that holds one unit above 0xFF (a euro sign, a dash) is wide throughout, yet nearly
  // all its units are below 0x100: those take the narrow text's table, one lookup each, and
  // only a long text is measured first.
  void WideString(std::string_view bytes) {
    const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
    const size_t n = bytes.size() / 2;
    const size_t room = n > kMeasureAbove ? WideLength(t_, bytes) : n * t_.wideRoomPerUnit;
    char* q = out_.Need(p_, room + 2 + kSlack);
    *q++ = '"';
    const Escape* const narrow = t_.ofNarrowUnit;
    for (size_t i = 0; i < n; ++i) {
      const char16_t u = static_cast<char16_t>(s[2 * i] | (s[2 * i + 1] << 8));
      const Escape* e;
      if (u < 0x100) {
        e = &narrow[u];
      } else if (u < 0xD800 || u > 0xDFFF) {
        e = &t_.ofByte[t_.ansi->FromWide(u)];
      } else {
        // As ForEachAnsiPiece takes them: a high surrogate before a low one is one character.
        const bool pair = u <= 0xDBFF && i + 1 < n && (s[2 * i + 3] & 0xFC) == 0xDC;
        if (pair) ++i;
        for (unsigned char b : pair ? t_.ansi->surrogatePair : t_.ansi->loneSurrogate) {
          std::memcpy(q, &t_.ofByte[b].seq, sizeof(Escape::seq));
          q += t_.ofByte[b].len;
        }
        continue;
      }
      std::memcpy(q, &e->seq, sizeof e->seq);
      q += e->len;
    }
    *q++ = '"';
    p_ = q;
  }

  // Code pages of more than one byte per character: the platform converts the whole text.
  void ConvertedString(const CompactText& text) {
    const std::string bytes = ConvertToAnsi(text);
    p_ = out_.Need(p_, BytesLength(t_, bytes) + 2 + kSlack);
    *p_++ = '"';
    for (unsigned char b : bytes) Escaped(b);
    *p_++ = '"';
  }

  void Escaped(uint8_t b) {
    const Escape& e = t_.ofByte[b];
    std::memcpy(p_, &e.seq, sizeof e.seq);
    p_ += e.len;
  }

  const WriterTables& t_;
  const PlainScan scan_;
  const PlainScan ansiScan_;
  const ByteEscapes units_;
  const ByteEscapes ansiBytes_;
  Output out_;
  char* p_;
  const bool freeing_;
};

// The whole text goes to a file beside the target and takes the target's place only once it
// is written and on the disk: a full disk, a folder that vanishes or a crash never leaves half
// a document under the target's name, and a document that stood there stays as it was.
uint32_t WriteInPlace(const std::string& text, const std::string& fileName) {
  const std::string temp = fileName + ".tmp";
  uint32_t error = platform::WriteWholeFileFlushed(temp, text);
  if (error == platform::kErrorSuccess) error = platform::MoveReplacing(temp, fileName);
  if (error != platform::kErrorSuccess) platform::RemoveFile(temp);
  return error;
}

void WriteWithRetries(const std::string& text, const std::string& fileName) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (WriteInPlace(text, fileName) == platform::kErrorSuccess) return;
    platform::Sleep(100);
  }
}

std::string FolderPart(const std::string& fileName) {
  const char delimiter = platform::PathDelimiter();
  for (size_t i = fileName.size(); i > 0; --i) {
    const char c = fileName[i - 1];
    if (c == delimiter || (delimiter == '\\' && c == ':')) return fileName.substr(0, i);
  }
  return {};
}

}  // namespace

std::string TZVJSONText::WriteText(const TZVCustomJSON* value) {
  if (!value) return {};
  const WriterTables& tables = CurrentWriterTables();
  // A quarter more for the escapes: quotes and solidi are common in the texts of a bill.
  const size_t estimate = LengthEstimate().Of(*value);
  TextWriter writer(tables, estimate + estimate / 4);
  writer.Value(*value);
  return writer.Take();
}

struct TZVJSONItemsWriter::Writer {
  Writer(size_t expected, size_t lead) : text(CurrentWriterTables(), expected + lead) {
    text.Lead(lead);
  }
  TextWriter text;
  bool first = true;
};

TZVJSONItemsWriter::TZVJSONItemsWriter(size_t expected, size_t lead)
    : writer_(std::make_unique<Writer>(expected, lead)) {}

TZVJSONItemsWriter::~TZVJSONItemsWriter() = default;

void TZVJSONItemsWriter::AnsiObject(const CompactText* names, const std::string_view* values,
                                    size_t count) {
  if (!writer_->first) writer_->text.Comma();
  writer_->first = false;
  writer_->text.AnsiObject(names, values, count);
}

std::string TZVJSONItemsWriter::Take() { return writer_->text.Take(); }

std::string TZVJSONText::WriteTextFreeing(std::unique_ptr<TZVCustomJSON> value) {
  if (!value) return {};
  const WriterTables& tables = CurrentWriterTables();
  const size_t estimate = LengthEstimate(true).Of(*value);
  std::string text;
  {
    pool::GivingBack givingBack;
    TextWriter writer(tables, estimate + estimate / 4, true);
    writer.Value(*value);
    value.reset();
    text = writer.Take();
  }
  return text;
}

void TZVJSONStreamer::WriteToStream(const TZVCustomJSON* value, std::ostream* stream) {
  if (!value || !stream) return;
  const std::string text = WriteText(value);
  stream->write(text.data(), static_cast<std::streamsize>(text.size()));
}

void TZVJSONStreamer::WriteToFile(const TZVCustomJSON* value, const std::string& fileName) {
  if (!value) return;
  support::MakeFolderPath(FolderPart(fileName));
  WriteWithRetries(WriteText(value), fileName);
}

void TZVJSONStreamer::WriteTextToFile(const std::string& text, const std::string& fileName) {
  support::MakeFolderPath(FolderPart(fileName));
  WriteWithRetries(text, fileName);
}

}  // namespace document
