#include <expat.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/memory.h"
#include "platform/xml_events.h"

namespace platform {
namespace {

constexpr char kSeparator = '\x01';  // between namespace and local name; no name holds it

// expat runs on a thread of its own and writes what it reports into a log of chunks; the
// caller's thread reads the log back and calls the handler. Parsing and what the handler builds
// from it then take a core each, and the handler still sees every event on the caller's thread.
class EventLog {
 public:
  struct Chunk {
    std::unique_ptr<char[]> bytes;  // not zeroed: every byte read back was written first
    size_t capacity = 0;
    size_t used = 0;
  };
  // Large enough that handing a chunk over (waking the reader) is seldom.
  static constexpr size_t kChunk = size_t{1} << 20;
  static constexpr size_t kQueued = 4;  // the writer waits while this many are unread

  // Without a second thread the writer must never wait: the log then holds the whole document.
  void Unbound() { bounded_ = false; }

  // Writer's side. Room for n bytes, handing the current chunk over first if they do not fit.
  char* Room(size_t n) {
    if (Left() < n) Next(n);
    return at_;
  }
  void Wrote(size_t n) { at_ += n; }
  size_t Left() const { return static_cast<size_t>(end_ - at_); }
  // Counts the chunks begun, so that a text is not carried over into the next one.
  size_t Begun() const { return begun_; }

  // The writer is done: the reader gets what is left and then the end.
  void Close() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (current_ != nullptr) current_->used = static_cast<size_t>(at_ - current_->bytes.get());
    if (current_ != nullptr && current_->used > 0 && !abandoned_)
      queue_.push_back(std::move(current_));
    closed_ = true;
    ready_.notify_one();
  }

  // Reader's side. The next chunk written, or null once the writer is done and all is read.
  std::unique_ptr<Chunk> Read() {
    std::unique_lock<std::mutex> lock(mutex_);
    ready_.wait(lock, [&] { return !queue_.empty() || closed_; });
    if (queue_.empty()) return nullptr;
    std::unique_ptr<Chunk> chunk = std::move(queue_.front());
    queue_.pop_front();
    roomy_.notify_one();
    return chunk;
  }
  void GiveBack(std::unique_ptr<Chunk> chunk) {
    if (chunk->capacity != kChunk) return;  // one large start tag's; not kept
    chunk->used = 0;
    std::lock_guard<std::mutex> lock(mutex_);
    free_.push_back(std::move(chunk));
  }
  // The reader gives up: nothing more is kept, and a waiting writer goes on at once.
  void Abandon() {
    std::lock_guard<std::mutex> lock(mutex_);
    abandoned_ = true;
    abandonedFlag_.store(true, std::memory_order_relaxed);
    queue_.clear();
    roomy_.notify_one();
  }
  bool Abandoned() const { return abandonedFlag_.load(std::memory_order_relaxed); }

 private:
  void Next(size_t n) {
    ++begun_;
    std::unique_lock<std::mutex> lock(mutex_);
    if (current_ != nullptr) {
      current_->used = static_cast<size_t>(at_ - current_->bytes.get());
      if (current_->used > 0) {
        if (abandoned_) {
          current_->used = 0;  // nobody reads it any more
        } else {
          queue_.push_back(std::move(current_));
          ready_.notify_one();
        }
      }
    }
    if (current_ == nullptr || current_->capacity < n) {
      if (bounded_) roomy_.wait(lock, [&] { return queue_.size() < kQueued || abandoned_; });
      if (n <= kChunk && !free_.empty()) {
        current_ = std::move(free_.back());
        free_.pop_back();
      } else {
        lock.unlock();
        auto chunk = std::make_unique<Chunk>();
        chunk->capacity = std::max(n, kChunk);
        chunk->bytes.reset(new char[chunk->capacity]);
        current_ = std::move(chunk);
      }
    }
    at_ = current_->bytes.get();
    end_ = at_ + current_->capacity;
  }

  std::mutex mutex_;
  std::condition_variable ready_;  // the reader waits for a chunk
  std::condition_variable roomy_;  // the writer waits for the queue to shrink
  std::deque<std::unique_ptr<Chunk>> queue_;
  std::vector<std::unique_ptr<Chunk>> free_;
  std::unique_ptr<Chunk> current_;  // the writer's, free from at_ to end_
  char* at_ = nullptr;
  char* end_ = nullptr;
  size_t begun_ = 0;
  bool bounded_ = true;
  bool closed_ = false;
  bool abandoned_ = false;
  std::atomic<bool> abandonedFlag_{false};
};

// The log's records. A record never spans two chunks; a long text becomes several texts.
//   start: 'S', name, attribute count, then per attribute its name and value
//   end:   'E' (the name is the start's)
//   text:  'T', bytes
// A name is a namespace and a local name. A namespace is a number: 0 for none, n for the n-th
// one defined, or one of two marks followed by its bytes: defined here (it is then the next
// number) or given once (when too many were defined).
constexpr char kStart = 'S', kEnd = 'E', kText = 'T';
constexpr size_t kNoNamespace = 0;
constexpr size_t kDefined = ~size_t{0};
constexpr size_t kGivenOnce = ~size_t{0} - 1;
constexpr size_t kMostNamespaces = 1024;  // a file keeps to one or two

void PutSize(char*& p, size_t n) {
  std::memcpy(p, &n, sizeof n);
  p += sizeof n;
}
void PutBytes(char*& p, std::string_view s) {
  PutSize(p, s.size());
  std::memcpy(p, s.data(), s.size());
  p += s.size();
}
size_t GetSize(const char*& p) {
  size_t n;
  std::memcpy(&n, p, sizeof n);
  p += sizeof n;
  return n;
}
std::string_view GetBytes(const char*& p) {
  const size_t n = GetSize(p);
  const std::string_view s(p, n);
  p += n;
  return s;
}

struct Name {
  size_t code = kNoNamespace;
  std::string_view ns, local;
  size_t Size() const {
    return sizeof(size_t) + (code >= kGivenOnce ? sizeof(size_t) + ns.size() : 0) +
           sizeof(size_t) + local.size();
  }
  void Put(char*& p) const {
    PutSize(p, code);
    if (code >= kGivenOnce) PutBytes(p, ns);
    PutBytes(p, local);
  }
};

// Names come as namespace, separator, local name. A file keeps to one or two namespaces, so the
// one seen last is tried first instead of reading every name up to its separator. The views
// point into expat's name, never into the kept copy, which the next name may change.
class NameCoder {
 public:
  Name operator()(const XML_Char* name) {
    if (!last_.empty() && std::strncmp(name, last_.data(), last_.size()) == 0 &&
        name[last_.size()] == kSeparator) {
      return {lastCode_, std::string_view(name, last_.size()),
              std::string_view(name + last_.size() + 1)};
    }
    const char* p = name;
    while (*p != '\0' && *p != kSeparator) ++p;
    if (*p == '\0')
      return {kNoNamespace, {}, std::string_view(name, static_cast<size_t>(p - name))};
    const std::string_view ns(name, static_cast<size_t>(p - name));
    last_.assign(ns);
    const auto known = codes_.find(last_);
    if (known != codes_.end()) {
      lastCode_ = known->second;
      return {lastCode_, ns, std::string_view(p + 1)};
    }
    if (codes_.size() < kMostNamespaces) {
      codes_.emplace(last_, codes_.size() + 1);
      lastCode_ = codes_.size();
      return {kDefined, ns, std::string_view(p + 1)};
    }
    lastCode_ = kGivenOnce;
    return {kGivenOnce, ns, std::string_view(p + 1)};
  }

 private:
  std::string last_;
  size_t lastCode_ = kNoNamespace;
  std::unordered_map<std::string, size_t> codes_;
};

// Runs expat over the document and writes its events into the log.
class Producer {
 public:
  explicit Producer(EventLog& log)
      : log_(log), parser_(XML_ParserCreateNS(nullptr, kSeparator)) {
    XML_SetUserData(parser_, this);
    XML_SetElementHandler(parser_, &Producer::Start, &Producer::End);
    XML_SetCharacterDataHandler(parser_, &Producer::Characters);
    // The default handler sees "<!DOCTYPE" where it starts; a start handler for the document
    // type would be told only once its name and external identifier are read, maybe lines later
    // (and the default handler then no more).
    XML_SetDefaultHandlerExpand(parser_, &Producer::Other);
    XML_SetEntityDeclHandler(parser_, &Producer::Entity);
    XML_SetParamEntityParsing(parser_, XML_PARAM_ENTITY_PARSING_NEVER);
  }
  ~Producer() { Free(); }
  Producer(const Producer&) = delete;
  Producer& operator=(const Producer&) = delete;

  // Never throws: what goes wrong is kept for the caller's thread, and the log is always closed.
  void Run(std::string_view bytes, FileBytes* source) {
    try {
      parsed_ = Parse(bytes, source);
    } catch (...) {
      failure_ = std::current_exception();
    }
    // expat's buffer holds the whole document: it goes while the reader still reads.
    Free();
    log_.Close();
  }

  bool Result(XmlError& error) const {
    if (failure_) std::rethrow_exception(failure_);
    if (!parsed_) error = error_;
    return parsed_;
  }

 private:
  bool Parse(std::string_view bytes, FileBytes* source) {
    if (parser_ == nullptr) {
      error_ = {1, 1, "out of memory"};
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
        error_ = {1, 1, "out of memory"};
        return false;
      }
      for (size_t done = 0; done < n; done += kStep) {
        const size_t step = std::min(kStep, n - done);
        PrepareForWriting(buffer + done, step);
        std::memcpy(buffer + done, bytes.data() + done, step);
        if (source) source->Passed(static_cast<size_t>(bytes.data() + done + step - start));
      }
      if (XML_ParseBuffer(parser_, static_cast<int>(n), last) != XML_STATUS_OK) {
        if (refused_) {
          error_ = refusal_;
        } else {
          Place(error_);
          error_.reason = XML_ErrorString(XML_GetErrorCode(parser_));
        }
        return false;
      }
      bytes.remove_prefix(n);
    } while (!bytes.empty());
    return true;
  }

  void Free() {
    if (parser_ != nullptr) XML_ParserFree(parser_);
    parser_ = nullptr;
  }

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

  // Nothing is written once the document is refused or the reader has given up. An exception
  // must not cross expat's frames (its parser would leak what it holds at that moment): it
  // stops the parser and waits for the caller's thread.
  template <class Write>
  void Log(Write write) {
    if (refused_) return;
    if (log_.Abandoned()) {
      refused_ = true;
      XML_StopParser(parser_, XML_FALSE);
      return;
    }
    try {
      write();
    } catch (...) {
      failure_ = std::current_exception();
      refused_ = true;
      XML_StopParser(parser_, XML_FALSE);
    }
  }

  static void Start(void* self, const XML_Char* name, const XML_Char** atts) {
    auto& s = *static_cast<Producer*>(self);
    if (!s.refused_ && ++s.depth_ > kXmlMaxDepth) return s.Refuse("elements nested too deeply");
    s.Log([&] {
      const Name element = s.names_(name);
      size_t size = 1 + element.Size() + sizeof(size_t);
      s.attributes_.clear();
      for (const XML_Char** a = atts; a[0] != nullptr; a += 2) {
        s.attributes_.push_back({s.names_(a[0]), std::string_view(a[1])});
        const Attribute& added = s.attributes_.back();
        size += added.name.Size() + sizeof(size_t) + added.value.size();
      }
      char* p = s.log_.Room(size);
      *p++ = kStart;
      element.Put(p);
      PutSize(p, s.attributes_.size());
      for (const Attribute& a : s.attributes_) {
        a.name.Put(p);
        PutBytes(p, a.value);
      }
      s.log_.Wrote(size);
      s.openText_ = nullptr;
    });
  }

  static void End(void* self, const XML_Char*) {
    auto& s = *static_cast<Producer*>(self);
    if (s.refused_) return;
    --s.depth_;
    s.Log([&] {
      *s.log_.Room(1) = kEnd;
      s.log_.Wrote(1);
      s.openText_ = nullptr;
    });
  }

  // expat reports a run of text in pieces (every line end is one); pieces that follow each
  // other in a chunk become one text.
  static void Characters(void* self, const XML_Char* text, int length) {
    auto& s = *static_cast<Producer*>(self);
    s.Log([&] { s.Write(std::string_view(text, static_cast<size_t>(length))); });
  }

  void Write(std::string_view text) {
    while (!text.empty()) {
      if (openText_ == nullptr || openChunk_ != log_.Begun() || log_.Left() == 0) {
        char* p = log_.Room(1 + sizeof(size_t) + std::min<size_t>(text.size(), 64));
        *p = kText;
        log_.Wrote(1 + sizeof(size_t));
        openText_ = p + 1;
        openChunk_ = log_.Begun();
        openLength_ = 0;
      }
      const size_t n = std::min(text.size(), log_.Left());
      std::memcpy(log_.Room(n), text.data(), n);
      log_.Wrote(n);
      openLength_ += n;
      std::memcpy(openText_, &openLength_, sizeof openLength_);
      text.remove_prefix(n);
    }
  }

  static void Other(void* self, const XML_Char* text, int length) {
    constexpr std::string_view kDoctype = "<!DOCTYPE";
    if (std::string_view(text, static_cast<size_t>(length)).substr(0, kDoctype.size()) ==
        kDoctype) {
      static_cast<Producer*>(self)->Refuse("document type declarations are not accepted");
    }
  }

  // Never reached while the document type is refused; declared entities are refused anyway.
  static void Entity(void* self, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                     const XML_Char*, const XML_Char*, const XML_Char*) {
    static_cast<Producer*>(self)->Refuse("entity declarations are not accepted");
  }

  struct Attribute {
    Name name;
    std::string_view value;
  };

  EventLog& log_;
  XML_Parser parser_;
  NameCoder names_;
  std::vector<Attribute> attributes_;
  char* openText_ = nullptr;  // the length of the text last written, while it may grow
  size_t openChunk_ = 0;      // the chunk it is in, as counted by Begun
  size_t openLength_ = 0;
  int depth_ = 0;
  bool mark_ = false;  // the document starts with a byte-order mark
  bool refused_ = false;
  XmlError refusal_;
  bool parsed_ = false;
  XmlError error_;
  std::exception_ptr failure_;
};

// Reads the log back into the handler, on the caller's thread.
class Consumer {
 public:
  explicit Consumer(XmlHandler& handler) : handler_(handler) {}

  void Run(EventLog& log) {
    while (std::unique_ptr<EventLog::Chunk> chunk = log.Read()) {
      const char* p = chunk->bytes.get();
      const char* const end = p + chunk->used;
      while (p < end) Deliver(p);
      log.GiveBack(std::move(chunk));
    }
  }

 private:
  void Deliver(const char*& p) {
    switch (*p++) {
      case kStart: {
        const char* code = p;
        const bool once = GetSize(code) == kGivenOnce;
        const auto [ns, local] = GetName(p);
        // The end is told by the start's name: kept here, since the chunk may be gone by then.
        if (depth_ == open_.size()) open_.emplace_back();
        Open& open = open_[depth_++];
        open.local.assign(local);
        open.ns = ns;
        if (once) open.ns = open.nsKept.assign(ns);
        const size_t count = GetSize(p);
        attributes_.resize(count);
        for (XmlAttribute& a : attributes_) {
          std::tie(a.ns, a.localName) = GetName(p);
          a.value = GetBytes(p);
        }
        handler_.StartElement(ns, local, attributes_.data(), count);
        break;
      }
      case kEnd: {
        const Open& open = open_[--depth_];
        handler_.EndElement(open.ns, open.local);
        break;
      }
      default:
        handler_.Text(GetBytes(p));
    }
  }

  std::pair<std::string_view, std::string_view> GetName(const char*& p) {
    const size_t code = GetSize(p);
    std::string_view ns;
    if (code == kDefined) {
      ns = namespaces_.emplace_back(GetBytes(p));  // a deque: what was given out stays put
    } else if (code == kGivenOnce) {
      ns = GetBytes(p);
    } else if (code != kNoNamespace) {
      ns = namespaces_[code - 1];
    }
    return {ns, GetBytes(p)};
  }

  // An element started and not yet ended. Kept in a deque, so that a kept namespace stays put,
  // and reused by the next element at its depth.
  struct Open {
    std::string_view ns;
    std::string local, nsKept;
  };

  XmlHandler& handler_;
  std::deque<std::string> namespaces_;
  std::vector<XmlAttribute> attributes_;
  std::deque<Open> open_;
  size_t depth_ = 0;
};

}  // namespace

bool ParseXml(std::string_view bytes, XmlHandler& handler, XmlError& error,
              FileBytes* source) {
  EventLog log;
  Producer producer(log);
  std::thread parser;
  try {
    parser = std::thread([&] { producer.Run(bytes, source); });
  } catch (const std::system_error&) {
    log.Unbound();  // no thread to be had: parse first, then read back
    producer.Run(bytes, source);
  }
  try {
    Consumer(handler).Run(log);
  } catch (...) {
    log.Abandon();
    if (parser.joinable()) parser.join();
    throw;
  }
  if (parser.joinable()) parser.join();
  return producer.Result(error);
}

}  // namespace platform
