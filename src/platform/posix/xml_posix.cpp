#include <expat.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <vector>

#include "platform/files.h"
#include "platform/memory.h"
#include "platform/xml_events.h"

namespace platform {
namespace {

constexpr char kSeparator = '\x01';  // between namespace and local name; no name holds it

struct Split {
  std::string_view ns, local;
};

// Names come as namespace, separator, local name. A file keeps to one or two namespaces, so the
// one seen last is tried first instead of reading every name up to its separator. The views
// point into expat's name, never into the kept copy, which the next name may change.
class NameSplitter {
 public:
  Split operator()(const XML_Char* name) {
    if (!last_.empty() && std::strncmp(name, last_.data(), last_.size()) == 0 &&
        name[last_.size()] == kSeparator) {
      return {std::string_view(name, last_.size()), std::string_view(name + last_.size() + 1)};
    }
    const char* p = name;
    while (*p != '\0' && *p != kSeparator) ++p;
    if (*p == '\0') return {{}, std::string_view(name, static_cast<size_t>(p - name))};
    last_.assign(name, static_cast<size_t>(p - name));
    return {std::string_view(name, last_.size()), std::string_view(p + 1)};
  }

 private:
  std::string last_;
};

class Session {
 public:
  Session(XmlHandler& handler)
      : handler_(handler), parser_(XML_ParserCreateNS(nullptr, kSeparator)) {
    XML_SetUserData(parser_, this);
    XML_SetElementHandler(parser_, &Session::Start, &Session::End);
    XML_SetCharacterDataHandler(parser_, &Session::Characters);
    // The default handler sees "<!DOCTYPE" where it starts; a start handler for the document
    // type would be told only once its name and external identifier are read, maybe lines later
    // (and the default handler then no more).
    XML_SetDefaultHandlerExpand(parser_, &Session::Other);
    XML_SetEntityDeclHandler(parser_, &Session::Entity);
    XML_SetParamEntityParsing(parser_, XML_PARAM_ENTITY_PARSING_NEVER);
  }
  ~Session() { XML_ParserFree(parser_); }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  bool Parse(std::string_view bytes, XmlError& error, FileBytes* source) {
    if (parser_ == nullptr) {
      error = {1, 1, "out of memory"};
      return false;
    }
    mark_ = bytes.substr(0, 3) == "\xEF\xBB\xBF" || bytes.substr(0, 2) == "\xFF\xFE" ||
            bytes.substr(0, 2) == "\xFE\xFF";
    // One piece: expat counts lines and columns over every piece but the last, which costs
    // more than its copy of the whole document. Only beyond what one call takes is it cut.
    constexpr size_t kPiece = size_t{1} << 30;
    // expat parses from a buffer of its own; the piece is copied there in steps, and the file's
    // pages go as soon as they are copied, so the document is not held twice.
    const char* const start = bytes.data();
    constexpr size_t kStep = size_t{1} << 20;
    do {
      const size_t n = std::min(bytes.size(), kPiece);
      const bool last = n == bytes.size();
      char* buffer = static_cast<char*>(XML_GetBuffer(parser_, static_cast<int>(n)));
      if (buffer == nullptr) {
        error = {1, 1, "out of memory"};
        return false;
      }
      for (size_t done = 0; done < n; done += kStep) {
        const size_t step = std::min(kStep, n - done);
        PrepareForWriting(buffer + done, step);
        std::memcpy(buffer + done, bytes.data() + done, step);
        if (source) source->Passed(static_cast<size_t>(bytes.data() + done + step - start));
      }
      if (XML_ParseBuffer(parser_, static_cast<int>(n), last) != XML_STATUS_OK) {
        if (failure_) std::rethrow_exception(failure_);
        if (refused_) {
          error = refusal_;
        } else {
          Place(error);
          error.reason = XML_ErrorString(XML_GetErrorCode(parser_));
        }
        return false;
      }
      bytes.remove_prefix(n);
    } while (!bytes.empty());
    return true;
  }

 private:
  // expat counts a byte-order mark as a column of the first line; it is no character.
  void Place(XmlError& error) const {
    error.line = static_cast<long>(XML_GetCurrentLineNumber(parser_));
    error.column = static_cast<long>(XML_GetCurrentColumnNumber(parser_)) + 1;
    if (mark_ && error.line == 1 && error.column > 1) --error.column;
  }

  void Refuse(const char* reason) {
    if (refused_) return;
    refused_ = true;
    Place(refusal_);
    refusal_.reason = reason;
    XML_StopParser(parser_, XML_FALSE);
  }

  // An exception must not cross expat's frames (its parser would leak what it holds at that
  // moment): it stops the parser and leaves from Parse.
  template <class Call>
  void Deliver(Call call) {
    if (refused_) return;
    try {
      call();
    } catch (...) {
      failure_ = std::current_exception();
      refused_ = true;
      XML_StopParser(parser_, XML_FALSE);
    }
  }

  static void Start(void* self, const XML_Char* name, const XML_Char** atts) {
    auto& s = *static_cast<Session*>(self);
    if (!s.refused_ && ++s.depth_ > kXmlMaxDepth) return s.Refuse("elements nested too deeply");
    s.Deliver([&] {
      s.attributes_.clear();
      for (const XML_Char** a = atts; a[0] != nullptr; a += 2) {
        const Split n = s.split_(a[0]);
        s.attributes_.push_back({n.ns, n.local, a[1]});
      }
      const Split n = s.split_(name);
      s.handler_.StartElement(n.ns, n.local, s.attributes_.data(), s.attributes_.size());
    });
  }

  static void End(void* self, const XML_Char* name) {
    auto& s = *static_cast<Session*>(self);
    if (s.refused_) return;
    --s.depth_;
    s.Deliver([&] {
      const Split n = s.split_(name);
      s.handler_.EndElement(n.ns, n.local);
    });
  }

  static void Characters(void* self, const XML_Char* text, int length) {
    auto& s = *static_cast<Session*>(self);
    s.Deliver([&] { s.handler_.Text(std::string_view(text, static_cast<size_t>(length))); });
  }

  static void Other(void* self, const XML_Char* text, int length) {
    constexpr std::string_view kDoctype = "<!DOCTYPE";
    if (std::string_view(text, static_cast<size_t>(length)).substr(0, kDoctype.size()) ==
        kDoctype) {
      static_cast<Session*>(self)->Refuse("document type declarations are not accepted");
    }
  }

  // Never reached while the document type is refused; declared entities are refused anyway.
  static void Entity(void* self, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                     const XML_Char*, const XML_Char*, const XML_Char*) {
    static_cast<Session*>(self)->Refuse("entity declarations are not accepted");
  }

  XmlHandler& handler_;
  XML_Parser parser_;
  NameSplitter split_;
  std::vector<XmlAttribute> attributes_;
  int depth_ = 0;
  bool mark_ = false;  // the document starts with a byte-order mark
  bool refused_ = false;
  XmlError refusal_;
  std::exception_ptr failure_;
};

}  // namespace

bool ParseXml(std::string_view bytes, XmlHandler& handler, XmlError& error,
              FileBytes* source) {
  Session session(handler);
  return session.Parse(bytes, error, source);
}

}  // namespace platform
