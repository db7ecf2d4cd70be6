/*
 * Runs one file import. Execute has the subclass's Parse fill the import document, then Send saves
 * it as text and, when the options ask for it, hands it to the host through the exchange calls.
 * Aborted, when set after Parse or Send, skips the sending and discards the document, and it is
 * cleared again on every exit from Execute.
 */
#include "import/custom_text_parser.h"

#include "exchange/exchange_calls.h"
#include "platform/ui.h"

namespace import {

TCustomTextParser::TCustomTextParser() = default;
TCustomTextParser::~TCustomTextParser() = default;

int32_t TCustomTextParser::CommandIndex() { return 11; }
std::string TCustomTextParser::CommandName() { return "OUTDATA"; }

document::TJSONImport& TCustomTextParser::GetImport() {
  // Built on first use with DPPath and ProgrammUIDFolderName as they are then; later changes to
  // them do not reach it.
  if (!Import) Import = std::make_unique<document::TJSONImport>(DPPath, ProgrammUIDFolderName);
  return *Import;
}

void TCustomTextParser::ReadSetting(const std::string& Name, std::string& Value) {
  Value = QuerySetting(Name);
}

std::string TCustomTextParser::QuerySetting(const std::string& Name) {
  std::string value;
  exchange::ReadIPCValueSync(Name, false, std::string(), value);
  return value;
}

void TCustomTextParser::ShowMessage(const std::string& Text) {
  platform::ShowMessageBox(Text, kApplicationTitle);
}

void TCustomTextParser::Execute(const std::string& FileName, const std::string& Kind,
                                document::TSendOptions Options, uint8_t ParseOption) {
  Aborted = false;
  // Clears Aborted on every exit, also when Parse or Send throws, so the next run starts clean.
  struct ResetOnExit {
    bool& aborted;
    ~ResetOnExit() { aborted = false; }
  } reset{Aborted};
  std::vector<std::string> Lines;
  Parse(FileName, Lines, Kind, ParseOption);
  if (!Aborted) Send(Lines, Kind, Options);
  // Checked after Send too, so an abort raised while sending also discards the document.
  if (Aborted) document::TJSON::Discard();
}

void TCustomTextParser::Send(std::vector<std::string>& /*Lines*/, const std::string& /*Kind*/,
                             document::TSendOptions Options) {
  ReplyText.clear();
  std::string text;
  // The import document is saved with the same options that decide whether it is delivered.
  GetImport().Save(std::string(), Options, text);
  if (KeepResult) ResultText = text;
  if (Options & document::soSendToHost) Deliver(text);
}

void TCustomTextParser::Deliver(const std::string& Text) {
  const std::string command = CommandName();
  // Async hands the text off without waiting for a reply, so ReplyText stays empty; otherwise the
  // call waits and keeps the reply.
  if (Async) {
    exchange::WriteIPCValueASync(Text, CommandIndex(), false, command);
  } else {
    std::string reply;
    exchange::WriteIPCValueSync(Text, CommandIndex(), false, command, reply);
    ReplyText = reply;
  }
}

}  // namespace import
