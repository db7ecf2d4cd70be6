/*
 * Runs one import in-process and reports what the host saw. A parser subclass collects message-box
 * texts into the outcome instead of showing them, then the fake host's recorded requests, open
 * count and OUTDATA data fill the rest. PartCount finds "Parts":[ by a character scan, not a JSON
 * parse.
 */
#include "import_run.h"

#include "document/json_import.h"
#include "import/gaeb_parser.h"

namespace robust {
namespace {

class CollectingParser : public import::TGAEBParser {
 public:
  explicit CollectingParser(std::vector<std::string>& messages) : messages_(messages) {}

 protected:
  void ShowMessage(const std::string& Text) override { messages_.push_back(Text); }

 private:
  std::vector<std::string>& messages_;
};

}  // namespace

ImportOutcome RunImport(const std::string& fileName, FakeHost& host) {
  ImportOutcome outcome;
  {
    // Scoped so the parser, which holds a reference into outcome.messages, is gone before outcome
    // is read and returned.
    CollectingParser parser(outcome.messages);
    parser.Execute(fileName, "GAEB", document::soSendToHost, 1);
  }
  outcome.requests.assign(host.requests.begin(), host.requests.end());
  outcome.opens = host.opens;
  // When several OUTDATA requests came, the last one's data becomes the document.
  for (const Request& r : host.requests) {
    if (r.command() == "OUTDATA") {
      outcome.sent = true;
      outcome.document = r.data();
    }
  }
  return outcome;
}

ImportOutcome RunImport(const std::string& fileName) {
  FakeHost host;
  host.settings = {{"TAXH", "19"}, {"DEFAULTFONT", "Arial"}};
  return RunImport(fileName, host);
}

int PartCount(const std::string& document) {
  const std::string key = "\"Parts\":[";
  size_t at = document.find(key);
  if (at == std::string::npos) return 0;
  // Parts hold flat objects of strings: count the objects up to the array's end, skipping
  // string contents (which may hold braces).
  int count = 0;
  bool inString = false;
  for (size_t i = at + key.size(); i < document.size(); ++i) {
    char c = document[i];
    if (inString) {
      // A backslash skips the next character, so an escaped quote in "a\"{" neither ends the
      // string nor lets its brace count.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '{') {
      ++count;
    } else if (c == ']') {
      break;
    }
  }
  return count;
}

}  // namespace robust
