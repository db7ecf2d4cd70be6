/*
 * Keeps one import document per process as a JSON tree and writes it out. The constructor builds
 * the skeleton and keeps raw pointers to its order, parts and address nodes, and the static
 * setters reach those nodes through Document(), which creates the tree on first use. Parts either
 * grow as tree objects (AddPart) or are streamed as text into one open written item (WritePart);
 * AddPart and Serialize close that item. Serialize takes the tree out of the process-wide slot
 * before writing, so the next write starts a fresh document.
 */
#include "document/json_import.h"

#include <cstdio>
#include <stdexcept>

#include "document/json_const.h"
#include "document/json_writer.h"
#include "platform/clock.h"
#include "platform/codepages.h"
#include "platform/files.h"
#include "support/support.h"

namespace document {
namespace {

// The one document of the process; created by the first write, released by Serialize.
std::unique_ptr<TJSON>& TheDocument() {
  static std::unique_ptr<TJSON> document;
  return document;
}

std::u16string Key(const char* name) { return platform::AnsiToWide(name); }

}  // namespace

TJSON::TJSON() : Root(std::make_unique<TZVJSON>(true)) {
  auto orderList = std::make_unique<TZVSONList>();
  auto orderObject = std::make_unique<TZVJSON>(true);
  auto partList = std::make_unique<TZVSONList>();
  auto addressList = std::make_unique<TZVSONList>();
  auto addressObject = std::make_unique<TZVJSON>(true);
  // The raw pointers are taken before ownership moves into the tree. Moving a unique_ptr keeps the
  // object's address, so the pointers stay valid while Root lives.
  OrderList = orderList.get();
  OrderObject = orderObject.get();
  PartList = partList.get();
  AddressList = addressList.get();
  AddressObject = addressObject.get();

  Root->AddMember(Key(UJSONConst::Structure::Order), std::move(orderList));
  OrderList->AddElement(std::move(orderObject));
  OrderObject->AddMember(Key(UJSONConst::Structure::Parts), std::move(partList));
  OrderObject->AddMember(Key(UJSONConst::Structure::Adress), std::move(addressList));
  AddressList->AddElement(std::move(addressObject));
}

TJSON::~TJSON() = default;

TJSON& TJSON::Document() {
  std::unique_ptr<TJSON>& document = TheDocument();
  if (!document) document = std::make_unique<TJSON>();
  return *document;
}

TZVJSON& TJSON::RootObject() { return *Document().Root; }

TZVJSON* TJSON::AddPart() {
  TJSON& document = Document();
  // Closing first keeps the order, so parts already written stay in their item, ahead of this new
  // part.
  document.CloseWrittenParts();
  auto part = std::make_unique<TZVJSON>(true);
  document.CurrentPart = part.get();
  document.PartList->AddElement(std::move(part));
  return document.CurrentPart;
}

void TJSON::WritePart(const CompactText* names, const std::string_view* values, size_t count) {
  TJSON& document = Document();
  if (document.WrittenParts == nullptr) {
    auto item = std::make_unique<TkxJSONwritten>();
    // The first item: what the document writes before it is its text so far up to the parts.
    if (document.PartList->Items.empty()) {
      const std::string text = WriteText(document.Root.get());
      const std::string_view parts = "\"Parts\":[";
      const size_t at = text.find(parts);
      if (at != std::string::npos) item->Lead = at + parts.size();
    }
    document.WrittenParts = item.get();
    document.PartList->AddElement(std::move(item));
    // The expected size is read here, when the writer is made, so ExpectPartsText must be called
    // before the first WritePart of a run to have any effect.
    document.PartsWriter = std::make_unique<TZVJSONItemsWriter>(document.ExpectedPartsText,
                                                                document.WrittenParts->Lead);
  }
  document.PartsWriter->AnsiObject(names, values, count);
  document.CurrentPart = nullptr;
}

void TJSON::ExpectPartsText(size_t bytes) { Document().ExpectedPartsText = bytes; }

void TJSON::CloseWrittenParts() {
  if (WrittenParts != nullptr) WrittenParts->Text = PartsWriter->Take();
  WrittenParts = nullptr;
  PartsWriter.reset();
}

void TJSON::DropParts() {
  // This check comes first so that dropping parts never creates a document.
  if (!HasDocument()) return;
  TJSON& document = Document();
  document.WrittenParts = nullptr;
  document.PartsWriter.reset();
  // Clearing the list destroys the written item and the tree parts as well, so every pointer into
  // them is reset alongside.
  document.PartList->Items.clear();
  document.CurrentPart = nullptr;
}

TZVJSON* TJSON::Section(uint8_t section) const {
  switch (section) {
    case kSectionAddress: return AddressObject;
    case kSectionOrder: return OrderObject;
    case kSectionPart: return CurrentPart;
    default: return nullptr;
  }
}

void TJSON::SetText(uint8_t section, const std::string& name, const std::string& value) {
  if (TZVJSON* target = Document().Section(section)) target->AssignStringByName(name, value);
}

void TJSON::SetFlag(uint8_t section, const std::string& name, bool value) {
  if (TZVJSON* target = Document().Section(section)) target->AssignBooleanByName(name, value);
}

void TJSON::Serialize(const std::string& fileName, TSendOptions options, std::string& text) {
  text.clear();
  std::unique_ptr<TJSON>& document = TheDocument();
  // With no document the text stays empty and no file is written.
  if (!document) return;
  // Released on every way out, also when the file step raises.
  std::unique_ptr<TJSON> released = std::move(document);
  // The written parts are closed first so that their text is in the tree that gets written.
  released->CloseWrittenParts();
  const TZVJSON* root = released->Root.get();
  std::string written;
  if (!fileName.empty() && (options & soSaveFile)) {
    written = WriteText(root);
    TZVJSONStreamer::WriteTextToFile(written, fileName);
  }
  if (options & soSendToHost) {
    // Without a file, the root is handed over whole and freed as it is written; with a file, the
    // text already written is reused. If neither option is set, the text stays empty but the
    // document is still released.
    if (written.empty())
      text = TZVJSONText::WriteTextFreeing(std::unique_ptr<TZVCustomJSON>(released->Root.release()));
    else
      text = std::move(written);
  }
}

void TJSON::Discard() { TheDocument().reset(); }

bool TJSON::HasDocument() { return TheDocument() != nullptr; }

// ---- TJSONImport ---------------------------------------------------------------------------

TJSONImport::TJSONImport(const std::string& dpPath, const std::string& programmUidFolderName)
    : dpPath_(support::AddBackslash(dpPath)),
      programmUidFolderName_(support::AddBackslash(programmUidFolderName)) {}

void TJSONImport::SetDescription(const std::string& text) {
  RootObject().AssignStringByName(UJSONConst::Import::Description, text);
}

void TJSONImport::Save(const std::string& fileName, TSendOptions options, std::string& text) {
  // The file branch (soSaveFile) is taken by no program today, all send to the host; it stays as
  // the document's way to disk, reached by a parser given soSaveFile and its two folders.
  try {
    // When both paths are empty no check is made, and ImportFolder then leaves the folder empty,
    // so the new name has no folder in front of it.
    if ((options & soSaveFile) && (!dpPath_.empty() || !programmUidFolderName_.empty())) {
      if (dpPath_.empty()) throw std::runtime_error("DPPath fehlt!");
      if (programmUidFolderName_.empty()) throw std::runtime_error("ProgrammUIDFolderName fehlt!");
    }
    std::string name = fileName;
    if (name.empty() && (options & soSaveFile)) NewImportFileName(name);
    Serialize(name, options, text);
  } catch (...) {
    // Serialize already releases the document when it fails itself; this Discard covers failures
    // before that point, such as the path checks or making the file name.
    Discard();
    throw;
  }
}

void TJSONImport::ImportFolder(std::string& path) const {
  if (dpPath_.empty() || programmUidFolderName_.empty()) return;
  const char d = platform::PathDelimiter();
  std::string folder = support::AddBackslash(dpPath_);
  folder.append("uniimport").append(1, d).append("files").append(1, d);
  folder.append(programmUidFolderName_);
  support::MakeFolderPath(folder);
  path = std::move(folder);
}

std::string TJSONImport::DateFileName(const std::string& suffix) {
  const platform::LocalDateTime now = platform::Now();
  char stamp[32];
  // 32 bytes hold the stamp's nineteen characters and its terminator when the year has four
  // digits.
  std::snprintf(stamp, sizeof stamp, "%02d.%02d.%04d %02d.%02d.%02d", now.day, now.month,
                now.year, now.hour, now.minute, now.second);
  std::string name(stamp);
  name.append(suffix).append(".json");
  return name;
}

void TJSONImport::NewImportFileName(std::string& path) const {
  std::string folder;
  ImportFolder(folder);
  std::string name = DateFileName("");
  // Each try reads the clock again, so a later candidate may carry a newer stamp. The [n] suffix
  // is tried only once the plain date name is taken.
  for (int n = 1; support::FileIsPresent(folder + name); ++n) {
    std::string suffix = "[";
    suffix.append(std::to_string(n)).append("]");
    name = DateFileName(suffix);
  }
  path = folder;
  path.append(name);
}

}  // namespace document
