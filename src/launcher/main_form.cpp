/*
 * Runs one import from the host's command line through a hidden message window. Construction posts
 * a start message, so the import runs inside the message loop; its handler records service calls,
 * checks the order state in argument 1, takes the first dropped file from argument 4 and runs the
 * logging parser to send the bill to the host. Whatever happens, a close is posted and the run's
 * record is appended to the run log.
 */
#include "launcher/main_form.h"

#include <exception>
#include <memory>
#include <utility>

#include "exchange/exchange_calls.h"
#include "import/data_line_stack.h"
#include "import/gaeb_parser.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "platform/ui.h"
#include "support/support.h"

namespace launcher {
namespace {

// What the application does with an exception that no one else caught.
void ShowException(const std::exception& e) {
  platform::ShowMessageBox(e.what(), import::kApplicationTitle);
}

// The importer as the host runs it, telling the run's record what it shows and sends.
class LoggedParser final : public import::TGAEBParser {
 public:
  explicit LoggedParser(RunRecord& record) : Record(record) {}

 protected:
  void ShowMessage(const std::string& Text) override {
    Record.messages.push_back(Text);
    TGAEBParser::ShowMessage(Text);
  }
  void Deliver(const std::string& Text) override {
    // Overwritten at each delivery, so the record keeps the part count as of the last delivery.
    Record.parts = PartCount;
    TGAEBParser::Deliver(Text);
  }

 private:
  RunRecord& Record;
};

// Checks go from coarsest to finest: an unparsed run reports "missing" before any detected format
// is looked at.
std::string FormFound(const import::TGAEBParser& parser) {
  if (!parser.Parsed) return "missing";
  if (!parser.Detected) return "unreadable";
  switch (parser.FormatKind) {
    case import::kFormatGAEB90: return "GAEB 90";
    case import::kFormatTagged: return "tagged";
    case import::kFormatXML: return "XML refused";
    case import::kFormatGAEBXML: return "XML";
    default: return "not GAEB";
  }
}

// Every service call of the run goes into its record while it lives.
struct CallRecording {
  // Recording stays on only for this object's lifetime, so only calls made during StartImport
  // reach the record.
  explicit CallRecording(std::vector<exchange::TServiceCall>& calls) {
    exchange::RecordServiceCalls(&calls);
  }
  ~CallRecording() { exchange::RecordServiceCalls(nullptr); }
  CallRecording(const CallRecording&) = delete;
  CallRecording& operator=(const CallRecording&) = delete;
};

}  // namespace

// Accepts an optional sign and digits within the 32-bit signed range; empty, non-digit or
// out-of-range text gives 0. The result is the value's low byte: "258" and "-254" both give 2.
uint8_t OrderState(const std::string& text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return 0;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
    value = value * 10 + (text[i] - '0');
    if (value > 2147483648LL) return 0;
  }
  if (negative) value = -value;
  if (value > 2147483647LL) return 0;
  return static_cast<uint8_t>(static_cast<uint64_t>(value) & 0xFF);
}

// "<br>" separators become line breaks, so the first line is the first file; empty input gives an
// empty name.
std::string FirstDroppedFile(const std::string& files) {
  std::string text = files;
  support::ReplaceAllText(text, "<br>", "\r\n");
  const std::vector<std::string> lines = support::SplitLines(text);
  return lines.empty() ? std::string() : lines.front();
}

std::string DroppedFile(const std::vector<std::string>& arguments) {
  // The dropped files are the fifth argument; without it the name is empty.
  return FirstDroppedFile(arguments.size() > 4 ? arguments[4] : std::string());
}

TMain::TMain(std::vector<std::string> arguments)
    : Arguments(std::move(arguments)),
      Window([this](uint32_t message, uintptr_t, intptr_t) { WindowMessage(message); }) {
  Record.started = platform::Now();
  Record.startedMs = platform::WallClockMilliseconds();
  FormCreate();
}

void TMain::FormCreate() { Window.Post(kStartMessage, 0, 0); }

int TMain::Run() { return Window.Run(); }

std::string TMain::Argument(size_t index) const {
  return index < Arguments.size() ? Arguments[index] : std::string();
}

void TMain::Show(const std::string& text) {
  Record.messages.push_back(text);
  platform::ShowMessageBox(text, import::kApplicationTitle);
}

void TMain::WindowMessage(uint32_t message) {
  if (message != kStartMessage) return;
  try {
    // Leaving this scope, even by an exception, turns recording off before the log is written
    // below.
    CallRecording recording(Record.calls);
    StartImport();
  } catch (const std::exception& e) {
    Record.messages.push_back(e.what());
    ShowException(e);
  }
  AppendRunLog(Record, platform::WallClockMilliseconds() - Record.startedMs);
}

void TMain::StartImport() {
  // The close is posted whatever happens below; it is handled once this handler has returned.
  struct CloseOnExit {
    platform::MessageWindow& window;
    // Runs on every exit, including an early return or a throw from Execute.
    ~CloseOnExit() { window.Post(platform::kWmClose, 0, 0); }
  } close{Window};

  Record.state = Argument(1);
  const uint8_t state = OrderState(Record.state);
  // Only states 2 and 6 let the import go on.
  if (state != 2 && state != 6) {
    Show("Auftrag muss auf \"Bearbeiten\" stehen!");
    return;
  }
  const std::string fileName = DroppedFile(Arguments);
  Record.file = fileName;
  auto parser = std::make_unique<LoggedParser>(Record);
  // An administrator opts in beside the host; the host may rely on XML being refused.
  parser->AcceptXML = platform::GetEnv("GAEB_IMPORTER_XML") == "1";
  struct NoteForm {
    RunRecord& record;
    const import::TGAEBParser& parser;
    // Set on unwinding too, so the record names the form even when Execute throws.
    ~NoteForm() { record.form = FormFound(parser); }
  } note{Record, *parser};
  parser->Execute(fileName, "GAEB", document::soSendToHost, 1);
}

int RunApplication(std::vector<std::string> arguments) {
  try {
    TMain main(std::move(arguments));
    return main.Run();
  } catch (const std::exception& e) {
    // Exceptions from construction or the message loop are shown, and the exit code is still 0.
    ShowException(e);
    return 0;
  }
}

}  // namespace launcher
