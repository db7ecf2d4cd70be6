// The importer as the host runs it, in-process, for the tests, the benchmarks and the fuzz
// targets: its message boxes are kept instead of shown, and it either talks to the host through
// the exchange calls (a FakeHost or the stub behind them) or, in-process, takes its settings
// from a table and keeps what it would send.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "import/gaeb_parser.h"
#include "testing/fake_host.h"
#include "testing/host_settings.h"

namespace testing_support {

class TestParser : public import::TGAEBParser {
 public:
  enum class Host {
    Exchange,   // settings and the document go through the exchange calls
    InProcess,  // settings from `settings`, the document kept in `sent`
  };
  explicit TestParser(Host host = Host::Exchange) : host_(host) {}

  // Runs one import as the launcher does.
  void Run(const std::string& fileName) { Execute(fileName, "GAEB", document::soSendToHost, 1); }

  std::map<std::string, std::string> settings = HostSettings();  // InProcess: the answers
  bool keepSent = true;  // InProcess: false keeps only the sizes (a benchmark's big documents)
  std::vector<std::string> asked;     // InProcess: the settings asked for, in order
  std::vector<std::string> messages;  // the texts of the message boxes, in order
  std::vector<std::string> sent;      // InProcess: every document delivered
  size_t sentBytes = 0;               // InProcess: their sizes added up

 protected:
  std::string QuerySetting(const std::string& Name) override;
  void ShowMessage(const std::string& Text) override { messages.push_back(Text); }
  void Deliver(const std::string& Text) override;

 private:
  Host host_;
};

struct ImportOutcome {
  std::vector<std::string> messages;  // texts of the message boxes, in order
  std::vector<Request> requests;      // every request the service saw
  std::string document;               // DATA of the OUTDATA request; empty when none came
  bool sent = false;                  // an OUTDATA request came
  int opens = 0;                      // pipe opens (0: the importer did not run)
  uint8_t formatKind = 0;             // the form the importer took the file for
};

// Imports the file through a host the caller set up.
ImportOutcome RunImport(const std::string& fileName, FakeHost& host);
// The same through a host that answers from the settings table.
ImportOutcome RunImport(const std::string& fileName);

// The number of parts of a document (0 when it is no import document).
int PartCount(const std::string& document);

}  // namespace testing_support
