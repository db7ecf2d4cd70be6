// gaeb2json: runs the importer on one file without the host and prints the document the host
// would receive.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "gaeb_version.h"
#include "import/gaeb_parser.h"
#include "platform/console.h"
#include "platform/locale.h"
#include "platform/process.h"
#include "support/support.h"

namespace {

// Printed for --help and appended to every bad-usage message.
const char kUsage[] =
    "usage: gaeb2json FILE [--taxh TEXT] [--decimal-separator C] [--utf8] [--xml]\n"
    "       gaeb2json --help | /? | --version\n"
    "  Imports FILE (GAEB 90 or tagged GAEB text) as the GAEB Importer does and writes the\n"
    "  import document, exactly as the host would receive it, to standard output.\n"
    "  --taxh TEXT             answer to the TAXH setting (default: empty, as without host)\n"
    "  --decimal-separator C   decimal separator instead of the system's\n"
    "  --utf8                  write UTF-8 instead of the ANSI bytes\n"
    "  --xml                   also read GAEB DA XML (X80 to X87), as the importer does with\n"
    "                          GAEB_IMPORTER_XML=1; without it XML is refused as unsupported\n"
    "exit status: 0 imported, 1 a message was shown, 2 missing file or bad options\n";

// The parser keeps a reference to this, so the Options in main must outlive it.
struct Options {
  std::string file;
  std::string taxh;
  bool utf8 = false;
  bool xml = false;
};

// The importer with the host replaced: settings from the command line, messages on standard
// error, the document written to standard output instead of sent.
class TOfflineGAEBParser : public import::TGAEBParser {
 public:
  explicit TOfflineGAEBParser(const Options& options) : options_(options) {}
  // Set by every Report, so any message, including a caught exception, makes the exit status 1.
  bool MessageShown = false;

  void Report(const std::string& text) {
    std::string line = std::string(import::kApplicationTitle) + ": " + text + "\n";
    // With --utf8 the ANSI line is converted first, and WriteText is told that it holds UTF-8.
    if (options_.utf8) line = support::AnsiToUtf8(line);
    platform::WriteText(platform::StdStream::Error, line, options_.utf8);
    MessageShown = true;
  }

 protected:
  // Only TAXH gets an answer; every other setting reads as empty.
  std::string QuerySetting(const std::string& Name) override {
    return Name == "TAXH" ? options_.taxh : std::string();
  }
  void ShowMessage(const std::string& Text) override { Report(Text); }
  void Deliver(const std::string& Text) override {
    if (options_.utf8) {
      platform::WriteText(platform::StdStream::Output, support::AnsiToUtf8(Text), true);
    } else {
      platform::WriteText(platform::StdStream::Output, Text);
    }
    // Flushed at once so the document is fully out before main ends the process.
    std::fflush(stdout);
  }

 private:
  const Options& options_;
};

// Gives 2, the status the usage text names for bad options.
int BadUsage(const std::string& why) {
  platform::WriteText(platform::StdStream::Error, "gaeb2json: " + why + "\n" + kUsage);
  return 2;
}

}  // namespace

int main() {
  platform::SetBinaryStdio();
  const std::vector<std::string> args = platform::ProcessArguments();
  Options options;
  bool haveFile = false;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h" || a == "/?") {
      platform::WriteText(platform::StdStream::Output, kUsage);
      return 0;
    } else if (a == "--version") {
      std::fputs("gaeb2json " GAEB_VERSION "\n", stdout);
      return 0;
    } else if (a == "--utf8") {
      options.utf8 = true;
    } else if (a == "--xml") {
      options.xml = true;
    } else if (a == "--taxh" || a == "--decimal-separator") {
      if (i + 1 >= args.size()) return BadUsage(a + " needs a value");
      const std::string& value = args[++i];
      if (a == "--taxh") {
        options.taxh = value;
      } else {
        if (value.size() != 1) return BadUsage("--decimal-separator takes one character");
        platform::OverrideDecimalSeparator(value[0]);
      }
    } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
      return BadUsage("unknown option " + a);
    } else if (haveFile) {
      return BadUsage("only one file can be converted");
    } else {
      options.file = a;
      haveFile = true;
    }
  }
  if (!haveFile) return BadUsage("no file given");
  // Checked before the parser runs, so a missing file gives 2, as the usage text says.
  if (!support::FileIsPresent(options.file)) {
    platform::WriteText(platform::StdStream::Error,
                        "gaeb2json: no such file: " + options.file + "\n");
    return 2;
  }

  TOfflineGAEBParser parser(options);
  parser.AcceptXML = options.xml;
  try {
    parser.Execute(options.file, "GAEB", document::soSendToHost, 1);
  } catch (const std::exception& e) {
    parser.Report(e.what());
  }
  const int status = parser.MessageShown ? 1 : 0;
#if !defined(__SANITIZE_ADDRESS__)
  // The program ends here: the system takes the document's memory back at once, where freeing
  // it piece by piece costs a tenth of a big import. Sanitizer builds free it, for the leak check.
  std::fflush(nullptr);
  // std::_Exit skips destructors and does not flush stdio, which is why every stream is flushed
  // just before.
  std::_Exit(status);
#endif
  return status;
}
