/*
 * Runs the importer the way the host would and gathers what happened. TestParser either passes
 * settings and delivery through to the exchange calls or answers from its own table and records
 * them. RunImport copies what a FakeHost saw into an ImportOutcome.
 */
#include "testing/import_run.h"

#include "testing/json_reader.h"

namespace testing_support {

// In exchange mode this defers wholly to the base. In-process, each name asked is logged in order,
// and a name not in the map gets an empty answer.
std::string TestParser::QuerySetting(const std::string& Name) {
  if (host_ == Host::Exchange) return TGAEBParser::QuerySetting(Name);
  asked.push_back(Name);
  auto it = settings.find(Name);
  return it == settings.end() ? std::string() : it->second;
}

void TestParser::Deliver(const std::string& Text) {
  if (host_ == Host::Exchange) return TGAEBParser::Deliver(Text);
  sentBytes += Text.size();
  if (keepSent) sent.push_back(Text);
}

ImportOutcome RunImport(const std::string& fileName, FakeHost& host) {
  ImportOutcome outcome;
  {
    // The parser's own host mode is the default, Exchange, so its traffic reaches `host` through
    // the exchange calls.
    TestParser parser;
    parser.Run(fileName);
    outcome.messages = std::move(parser.messages);
    outcome.formatKind = parser.FormatKind;
  }
  outcome.requests.assign(host.requests.begin(), host.requests.end());
  outcome.opens = host.opens;
  // If more than one OUTDATA request came, the data of the last one is kept.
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
  host.settings = HostSettings();
  return RunImport(fileName, host);
}

int PartCount(const std::string& document) {
  return static_cast<int>(DocumentParts(document).size());
}

}  // namespace testing_support
