// XML events from the system's XmlLite, pulled node by node.
#include "platform/win32/windows_api.h"
#include <objbase.h>
#include <xmllite.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/xml_events.h"

namespace platform {
namespace {

using CreateXmlReaderFunction = HRESULT(WINAPI*)(REFIID, void**, IMalloc*);

// MinGW ships the header but no import library, and xmllite.dll is not a registered COM server:
// the factory comes straight from the DLL in the system folder (never from the program's folder).
CreateXmlReaderFunction ReaderFactory() {
  static const CreateXmlReaderFunction factory = []() -> CreateXmlReaderFunction {
    wchar_t path[MAX_PATH];
    const UINT length = ::GetSystemDirectoryW(path, MAX_PATH);
    static constexpr wchar_t kName[] = L"\\xmllite.dll";
    if (length == 0 || length + sizeof kName / sizeof kName[0] > MAX_PATH) return nullptr;
    for (size_t i = 0; i < sizeof kName / sizeof kName[0]; ++i) path[length + i] = kName[i];
    HMODULE dll = ::LoadLibraryW(path);  // kept for the life of the process
    if (dll == nullptr) return nullptr;
    return reinterpret_cast<CreateXmlReaderFunction>(
        reinterpret_cast<void*>(::GetProcAddress(dll, "CreateXmlReader")));
  }();
  return factory;
}

template <class T>
class ComRef {
 public:
  ComRef() = default;
  ~ComRef() {
    if (p_ != nullptr) p_->Release();
  }
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  T* operator->() const { return p_; }
  T* get() const { return p_; }
  T** out() { return &p_; }

 private:
  T* p_ = nullptr;
};

// Appends UTF-16 as UTF-8; XmlLite hands out only well-formed text.
void AppendUtf8(const WCHAR* text, UINT length, std::string& out) {
  if (length == 0) return;
  const int in = static_cast<int>(length);
  const int needed = ::WideCharToMultiByte(CP_UTF8, 0, text, in, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return;
  const size_t at = out.size();
  out.resize(at + static_cast<size_t>(needed));
  ::WideCharToMultiByte(CP_UTF8, 0, text, in, out.data() + at, needed, nullptr, nullptr);
}

bool IsWide(const WCHAR* text, UINT length, const wchar_t* literal) {
  UINT i = 0;
  for (; i < length; ++i) {
    if (literal[i] == L'\0' || text[i] != literal[i]) return false;
  }
  return literal[i] == L'\0';
}

bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Where the declaration names the encoding in a document without a byte-order mark: `keyword`
// the "encoding", `at` the name's first byte, `close` its closing quote. False when it names none.
bool FindDeclaredEncoding(std::string_view bytes, size_t& keyword, size_t& at, size_t& close) {
  if (bytes.substr(0, 5) != "<?xml") return false;
  const std::string_view declaration = bytes.substr(0, bytes.find("?>"));
  keyword = declaration.find("encoding");
  if (keyword == std::string_view::npos) return false;
  at = keyword + 8;
  const auto blanks = [&] {
    while (at < declaration.size() && (declaration[at] == ' ' || declaration[at] == '\t' ||
                                       declaration[at] == '\r' || declaration[at] == '\n')) {
      ++at;
    }
  };
  blanks();
  if (at >= declaration.size() || declaration[at] != '=') return false;
  ++at;
  blanks();
  if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\'')) return false;
  const char quote = declaration[at++];
  close = declaration.find(quote, at);
  return close != std::string_view::npos;
}

// Wine's reader knows no single-byte encoding. A document whose declaration names ISO-8859-1
// goes in as UTF-8, the declaration then naming UTF-8 padded with blanks: every place keeps its
// line and its column in characters. False when the document names no ISO-8859-1.
bool Latin1AsUtf8(std::string_view bytes, std::string& out) {
  size_t keyword = 0, at = 0, close = 0;
  constexpr std::string_view kLatin1 = "ISO-8859-1", kUtf8 = "UTF-8";
  if (!FindDeclaredEncoding(bytes, keyword, at, close) ||
      !SameLetters(bytes.substr(at, close - at), kLatin1)) {
    return false;
  }
  out.clear();
  out.reserve(bytes.size() + bytes.size() / 8);
  out.append(bytes.substr(0, at));
  out.append(kUtf8);
  out += bytes[close];
  out.append(kLatin1.size() - kUtf8.size(), ' ');
  for (const char c : bytes.substr(close + 1)) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out += c;
    } else {
      out += static_cast<char>(0xC0 | (b >> 6));
      out += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  return true;
}

// Wine's reader loses its way in UTF-16 that spans several of its reads. A document with a
// UTF-16 byte-order mark goes in as UTF-8, its declaration's encoding blanked out: XmlLite counts
// columns in UTF-16 units either way. False for anything else and for broken UTF-16, which the
// reader then reads itself.
bool Utf16AsUtf8(std::string_view bytes, std::string& out) {
  const bool le = bytes.substr(0, 2) == "\xFF\xFE", be = bytes.substr(0, 2) == "\xFE\xFF";
  if ((!le && !be) || bytes.size() % 2 != 0 || bytes.size() / 2 > INT_MAX) return false;
  std::u16string text((bytes.size() - 2) / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i) {
    const auto lo = static_cast<unsigned char>(bytes[2 + 2 * i + (le ? 0 : 1)]);
    const auto hi = static_cast<unsigned char>(bytes[2 + 2 * i + (le ? 1 : 0)]);
    text[i] = static_cast<char16_t>(lo | (hi << 8));
  }
  out.clear();
  if (!text.empty()) {
    const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
    const int in = static_cast<int>(text.size());
    const int needed = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, in, nullptr, 0,
                                             nullptr, nullptr);
    if (needed <= 0) return false;
    out.resize(static_cast<size_t>(needed));
    if (::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, in, out.data(), needed, nullptr,
                              nullptr) != needed) {
      return false;
    }
  }
  size_t keyword = 0, at = 0, close = 0;
  if (FindDeclaredEncoding(out, keyword, at, close)) {
    // The declaration is ASCII: one byte for each unit, so the places stay.
    out.replace(keyword, close + 1 - keyword, close + 1 - keyword, ' ');
  }
  return true;
}

// The document's bytes as a stream, read in place. Wine's reader garbles now and then a UTF-8
// character at the end of a read: a read ends after an ASCII byte where its piece holds one, else
// at least between two characters.
class ByteStream final : public ISequentialStream {
 public:
  void Reset(std::string_view bytes) {
    bytes_ = bytes;
    at_ = 0;
    utf16_ = bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF";
    // Wine's reader takes a document that starts with blanks for an empty one. Such a document
    // has no declaration, so it is UTF-8 by the rules, and a byte-order mark tells the reader so.
    const char first = bytes.empty() ? '<' : bytes.front();
    mark_ = first == ' ' || first == '\t' || first == '\r' || first == '\n';
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (id == __uuidof(IUnknown) || id == __uuidof(ISequentialStream)) {
      *out = static_cast<ISequentialStream*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // Owned by the session, which outlives the reader.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG size, ULONG* read) override {
    if (mark_ && size >= 3) {
      std::memcpy(buffer, "\xEF\xBB\xBF", 3);
      mark_ = false;
      if (read != nullptr) *read = 3;
      return S_OK;
    }
    const size_t left = bytes_.size() - at_;
    size_t n = std::min<size_t>(size, left);
    if (!utf16_ && n < left) {
      // Best on an ASCII byte, else at least between two characters.
      size_t end = at_ + n;
      while (end > at_ && static_cast<unsigned char>(bytes_[end - 1]) >= 0x80) --end;
      if (end == at_) {
        end = at_ + n;
        for (int i = 0;
             i < 3 && end > at_ && (static_cast<unsigned char>(bytes_[end]) & 0xC0) == 0x80; ++i) {
          --end;
        }
      }
      if (end > at_) n = end - at_;
    }
    std::memcpy(buffer, bytes_.data() + at_, n);
    at_ += n;
    if (read != nullptr) *read = static_cast<ULONG>(n);
    return n < size && at_ == bytes_.size() ? S_FALSE : S_OK;
  }
  HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override {
    return STG_E_ACCESSDENIED;
  }

  size_t Size() const { return bytes_.size() + (mark_ ? 3 : 0); }
  size_t Consumed() const { return at_; }
  bool Exhausted() const { return at_ == bytes_.size(); }

 private:
  std::string_view bytes_;
  size_t at_ = 0;
  bool utf16_ = false;
  bool mark_ = false;  // a byte-order mark still to give
};

// XmlLite counts a column in UTF-16 units, the seam in characters: each character outside the
// basic plane before the place on its line counts once less. Only UTF-8 and UTF-16 hold those.
long CharacterColumn(std::string_view bytes, long line, long units) {
  const bool le = bytes.substr(0, 2) == "\xFF\xFE", be = bytes.substr(0, 2) == "\xFE\xFF";
  const bool utf16 = le || be;
  size_t at = 0;
  if (utf16) {
    at = 2;
  } else if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    at = 3;
  } else if (size_t keyword = 0, name = 0, close = 0;
             FindDeclaredEncoding(bytes, keyword, name, close) &&
             !SameLetters(bytes.substr(name, close - name), "UTF-8")) {
    return units;
  }
  const size_t step = utf16 ? 2 : 1;
  const auto unit = [&](size_t i) -> unsigned {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
    if (le) return b(i) | (b(i + 1) << 8);
    if (be) return (b(i) << 8) | b(i + 1);
    return b(i);
  };
  for (long current = 1; current < line && at + step <= bytes.size();) {
    const unsigned u = unit(at);
    at += step;
    if (u == '\r' && at + step <= bytes.size() && unit(at) == '\n') at += step;
    if (u == '\r' || u == '\n') ++current;
  }
  long column = units;
  for (long seen = 1; seen < units && at + step <= bytes.size();) {
    const unsigned u = unit(at);
    if (u == '\r' || u == '\n') break;
    const bool outside = utf16 ? (u >= 0xD800 && u <= 0xDBFF) : u >= 0xF0;
    at += utf16 ? 2 : (u >= 0xF0 ? 4 : u >= 0xE0 ? 3 : u >= 0xC0 ? 2 : 1);
    seen += outside ? 2 : 1;
    if (outside) --column;
  }
  return column;
}

// Where a document ends: its last line and the column after its last character.
void EndPlace(std::string_view bytes, long& line, long& column) {
  const bool le = bytes.substr(0, 2) == "\xFF\xFE", be = bytes.substr(0, 2) == "\xFE\xFF";
  size_t at = 0;
  bool utf8 = true;
  if (le || be) {
    at = 2;
  } else if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    at = 3;
  } else if (size_t keyword = 0, name = 0, close = 0;
             FindDeclaredEncoding(bytes, keyword, name, close)) {
    utf8 = SameLetters(bytes.substr(name, close - name), "UTF-8");
  }
  line = 1;
  column = 1;
  const size_t step = le || be ? 2 : 1;
  for (; at + step <= bytes.size(); at += step) {
    const auto b = static_cast<unsigned char>(bytes[at + (be ? 1 : 0)]);
    const auto hi = static_cast<unsigned char>(step == 2 ? bytes[at + (be ? 0 : 1)] : 0);
    const bool lineEnd = hi == 0 && (b == '\n' || b == '\r');
    if (lineEnd) {
      if (b == '\r' && at + 2 * step <= bytes.size() &&
          static_cast<unsigned char>(bytes[at + step + (be ? 1 : 0)]) == '\n' &&
          (step == 1 || bytes[at + step + (be ? 0 : 1)] == '\0')) {
        at += step;
      }
      ++line;
      column = 1;
    } else if (step == 2 ? !(hi >= 0xDC && hi <= 0xDF) : !(utf8 && (b & 0xC0) == 0x80)) {
      ++column;  // a trailing surrogate or a UTF-8 continuation byte adds no character
    }
  }
}

class Session {
 public:
  explicit Session(XmlHandler& handler) : handler_(handler) {}

  bool Parse(std::string_view bytes, XmlError& error) {
    const CreateXmlReaderFunction factory = ReaderFactory();
    if (factory == nullptr) return Fail(error, 1, 1, "xmllite.dll is not available");
    bytes_ = bytes;
    std::string converted;
    const bool asUtf8 = Latin1AsUtf8(bytes, converted) || Utf16AsUtf8(bytes, converted);
    stream_.Reset(asUtf8 ? converted : bytes);
    if (FAILED(factory(__uuidof(IXmlReader), reinterpret_cast<void**>(reader_.out()), nullptr))) {
      return Fail(error, 1, 1, "no XML reader");
    }
    reader_->SetProperty(XmlReaderProperty_DtdProcessing, DtdProcessing_Prohibit);
    // A backstop only (N allows N levels): our own count below decides, and places the refusal
    // as expat does.
    reader_->SetProperty(XmlReaderProperty_MaxElementDepth, kXmlMaxDepth + 1);
    HRESULT hr = reader_->SetInput(&stream_);
    if (FAILED(hr)) return Fail(error, 1, 1, Reason(hr).c_str());

    XmlNodeType type;
    while ((hr = reader_->Read(&type)) == S_OK) {
      if (Stalled(type)) return Cut(error);
      switch (type) {
        case XmlNodeType_None:
          // No node of a document: end rather than ask again.
          return Refused(error, "unexpected end of the document");
        case XmlNodeType_Element:
          // The reader stands on the name; expat, and the refusal, on the "<" before it.
          if (UnboundPrefix()) return Refused(error, "unbound prefix", 1);
          if (!Start()) return Refused(error, "elements nested too deeply", 1);
          break;
        case XmlNodeType_EndElement:
          End();
          break;
        case XmlNodeType_Text:
        case XmlNodeType_CDATA:
        case XmlNodeType_Whitespace:
          Text();
          break;
        case XmlNodeType_DocumentType:
          // Refused here as well in case the property is not honoured.
          return Refused(error, "document type declarations are not accepted");
        default:
          break;
      }
    }
    if (FAILED(hr)) return Refused(error, Reason(hr).c_str());
    if (depth_ != 0 || !rooted_) return Refused(error, "unexpected end of the document");
    return true;
  }

 private:
  static bool Fail(XmlError& error, long line, long column, const char* reason) {
    error.line = line;
    error.column = column;
    error.reason = reason;
    return false;
  }

  bool Refused(XmlError& error, const char* reason, UINT back = 0) {
    UINT line = 0, column = 0;
    reader_->GetLineNumber(&line);
    reader_->GetLinePosition(&column);
    column = column > back ? column - back : 1;
    if (line == 0) line = 1;
    return Fail(error, static_cast<long>(line), CharacterColumn(bytes_, line, column), reason);
  }

  // Wine's reader answers a cut-off document with the same node again and again (empty text,
  // blanks), reading nothing more: a node like the one before it, at the same place, with no
  // byte read since, means the reader stands still. Every node takes at least a character, so
  // more nodes than characters mean the same, whatever nodes it repeats. Or, at the end of the
  // input, it closes the open elements itself, each end placed at its start tag: an end tag
  // before the tag read last was never in the file.
  bool Stalled(XmlNodeType type) {
    Node node{type, 0, 0, 0, stream_.Consumed()};
    reader_->GetLineNumber(&node.line);
    reader_->GetLinePosition(&node.column);
    const WCHAR* value = nullptr;
    if (FAILED(reader_->GetValue(&value, &node.length))) node.length = 0;
    repeats_ = node == last_ ? repeats_ + 1 : 0;
    last_ = node;
    if (type == XmlNodeType_Element || type == XmlNodeType_EndElement) {
      const std::pair<UINT, UINT> tag{node.line, node.column};
      const bool back = type == XmlNodeType_EndElement && stream_.Exhausted() && tag < tag_;
      tag_ = tag;
      if (back) return true;
    }
    return repeats_ >= kRepeats || ++nodes_ > stream_.Size() + 1;
  }

  // A reader that stands still has met the end of the input: there the document is cut.
  bool Cut(XmlError& error) {
    if (!stream_.Exhausted()) return Refused(error, "the XML reader does not advance");
    long line = 1, column = 1;
    EndPlace(bytes_, line, column);
    return Fail(error, line, column, "unexpected end of the document");
  }

  static std::string Reason(HRESULT hr) {
    // In expat's words where both refuse alike.
    const auto code = static_cast<unsigned long>(hr);
    if (code == WC_E_DTDPROHIBITED) return "document type declarations are not accepted";
    if (code == SC_E_MAXELEMENTDEPTH) return "elements nested too deeply";
    char text[48];
    std::snprintf(text, sizeof text, "XmlLite error 0x%08lX", code);
    return text;
  }

  // Namespace name and local name of the node the reader stands on, into two buffers.
  void Name(std::string& ns, std::string& local) {
    const WCHAR* text = nullptr;
    UINT length = 0;
    ns.clear();
    local.clear();
    if (SUCCEEDED(reader_->GetNamespaceUri(&text, &length))) AppendUtf8(text, length, ns);
    if (SUCCEEDED(reader_->GetLocalName(&text, &length))) AppendUtf8(text, length, local);
  }

  // Namespace declarations are no attributes to the reader above, as with expat.
  bool IsNamespaceDeclaration() {
    const WCHAR* text = nullptr;
    UINT length = 0;
    if (SUCCEEDED(reader_->GetNamespaceUri(&text, &length)) &&
        IsWide(text, length, L"http://www.w3.org/2000/xmlns/")) {
      return true;
    }
    // In case a reader leaves the declarations without their namespace.
    if (FAILED(reader_->GetPrefix(&text, &length))) return false;
    if (length > 0) return IsWide(text, length, L"xmlns");
    return SUCCEEDED(reader_->GetLocalName(&text, &length)) && IsWide(text, length, L"xmlns");
  }

  // A prefix without a namespace: Wine's reader lets it pass.
  bool UnboundPrefix() {
    bool unbound = NodeUnbound();
    for (HRESULT hr = reader_->MoveToFirstAttribute(); hr == S_OK && !unbound;
         hr = reader_->MoveToNextAttribute()) {
      unbound = NodeUnbound();
    }
    reader_->MoveToElement();
    return unbound;
  }

  bool NodeUnbound() {
    // The qualified name, since that reader drops such a prefix from GetPrefix as well.
    const WCHAR* text = nullptr;
    UINT length = 0, ns = 0;
    if (FAILED(reader_->GetQualifiedName(&text, &length))) return false;
    UINT colon = 0;
    while (colon < length && text[colon] != L':') ++colon;
    if (colon == length) return false;
    if (IsWide(text, colon, L"xmlns") || IsWide(text, colon, L"xml")) return false;
    return SUCCEEDED(reader_->GetNamespaceUri(&text, &ns)) && ns == 0;
  }

  bool Start() {
    rooted_ = true;
    if (++depth_ > kXmlMaxDepth) return false;
    const bool empty = reader_->IsEmptyElement();
    Name(ns_, local_);
    size_t count = 0;
    for (HRESULT hr = reader_->MoveToFirstAttribute(); hr == S_OK;
         hr = reader_->MoveToNextAttribute()) {
      if (IsNamespaceDeclaration()) continue;
      if (strings_.size() < 3 * (count + 1)) strings_.resize(3 * (count + 1));
      std::string* s = &strings_[3 * count];
      Name(s[0], s[1]);
      s[2].clear();
      const WCHAR* value = nullptr;
      UINT length = 0;
      if (SUCCEEDED(reader_->GetValue(&value, &length))) AppendUtf8(value, length, s[2]);
      ++count;
    }
    reader_->MoveToElement();
    // Views only once every string has its place.
    attributes_.resize(count);
    for (size_t i = 0; i < count; ++i) {
      attributes_[i] = {strings_[3 * i], strings_[3 * i + 1], strings_[3 * i + 2]};
    }
    handler_.StartElement(ns_, local_, attributes_.data(), count);
    if (empty) {
      handler_.EndElement(ns_, local_);
      --depth_;
    }
    return true;
  }

  void End() {
    --depth_;
    Name(ns_, local_);
    handler_.EndElement(ns_, local_);
  }

  void Text() {
    const WCHAR* value = nullptr;
    UINT length = 0;
    if (FAILED(reader_->GetValue(&value, &length)) || length == 0) return;
    // Blanks around the root element are no character data.
    if (depth_ == 0) return;
    text_.clear();
    AppendUtf8(value, length, text_);
    handler_.Text(text_);
  }

  struct Node {
    XmlNodeType type;
    UINT line, column, length;
    size_t consumed;  // bytes the reader had taken from the stream
    bool operator==(const Node&) const = default;
  };
  static constexpr int kRepeats = 8;

  XmlHandler& handler_;
  std::string_view bytes_;
  ByteStream stream_;  // before the reader, which holds it to the end
  ComRef<IXmlReader> reader_;
  int depth_ = 0;
  bool rooted_ = false;
  Node last_{XmlNodeType_None, 0, 0, 0, 0};
  int repeats_ = 0;
  std::pair<UINT, UINT> tag_{0, 0};  // line and column of the last start or end tag
  size_t nodes_ = 0;
  std::string ns_, local_, text_;
  std::vector<std::string> strings_;  // namespace, local name and value of each attribute
  std::vector<XmlAttribute> attributes_;
};

}  // namespace

bool ParseXml(std::string_view bytes, XmlHandler& handler, XmlError& error,
              FileBytes* /*source*/) {
  Session session(handler);
  return session.Parse(bytes, error);
}

}  // namespace platform
