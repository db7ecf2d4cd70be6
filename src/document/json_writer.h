// The compact JSON text of a value tree: no blanks or line breaks, members in insertion order,
// strings in the system ANSI code page with the writer's own escape table.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "document/json_value.h"

namespace document {

class TZVJSONText {
 public:
  // The empty text for a missing value.
  static std::string WriteText(const TZVCustomJSON* value);
  // The same for a value that is no longer needed: each item of a list goes as soon as it is
  // written, and the value with it at the end, so that a big document and its text never
  // stand in memory side by side.
  static std::string WriteTextFreeing(std::unique_ptr<TZVCustomJSON> value);
};

// Writes objects of texts ahead of the document, one after another as the items of a list, into
// the text a TkxJSONwritten holds; each comes out as the same object in the tree would.
class TZVJSONItemsWriter {
 public:
  // expected: the length the text will likely reach, reserved once; lead: bytes kept free at
  // its start (see TkxJSONwritten).
  TZVJSONItemsWriter(size_t expected, size_t lead);
  ~TZVJSONItemsWriter();
  TZVJSONItemsWriter(const TZVJSONItemsWriter&) = delete;
  TZVJSONItemsWriter& operator=(const TZVJSONItemsWriter&) = delete;

  // An object whose members are the names with ANSI texts as their string values.
  void AnsiObject(const CompactText* names, const std::string_view* values, size_t count);
  std::string Take();

 private:
  struct Writer;
  std::unique_ptr<Writer> writer_;
};

class TZVJSONStreamer : public TZVJSONText {
 public:
  // Appends the text at the stream's position; nothing when value or stream is missing.
  static void WriteToStream(const TZVCustomJSON* value, std::ostream* stream);
  // Replaces the file with the text, whole or not at all: the text goes to a temporary file
  // beside it, which takes its place once written and flushed. The folder is created first (a
  // bare file name raises support::EInOutError "Verzeichnis kann nicht erstellt werden"); a
  // file that cannot be written is tried five times, 100 ms apart, and then given up without a
  // word, the old file as it was.
  static void WriteToFile(const TZVCustomJSON* value, const std::string& fileName);
  // The same for a text already written.
  static void WriteTextToFile(const std::string& text, const std::string& fileName);
};

inline std::string WriteText(const TZVCustomJSON* value) { return TZVJSONText::WriteText(value); }
inline void WriteToStream(const TZVCustomJSON* value, std::ostream* stream) {
  TZVJSONStreamer::WriteToStream(value, stream);
}
inline void WriteToFile(const TZVCustomJSON* value, const std::string& fileName) {
  TZVJSONStreamer::WriteToFile(value, fileName);
}

}  // namespace document
