// The data lines a reader collects before they are written into the import document.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace import {

// One collected entry of a bill of quantities; every value stays text.
struct TDataLineStack {
  std::string TypLine;
  std::string Position;
  std::string Quantity;
  std::string Unit;
  std::string ShortText;
  std::string Number;
  std::string LongText;
  std::string TaxRate;
  std::string Price;
};

// Format kinds found by DetectFormatOfText: XML is refused unless the host asks for its reader;
// a file that is none of the forms is refused as well.
enum : uint8_t {
  kFormatGAEB90 = 0,
  kFormatTagged = 1,
  kFormatXML = 2,
  kFormatGAEBXML = 3,
  kFormatNotGAEB = 4
};

class TDXFDataStack {
 public:
  TDXFDataStack() = default;
  TDXFDataStack(const TDXFDataStack&) = delete;
  TDXFDataStack& operator=(const TDXFDataStack&) = delete;
  ~TDXFDataStack() { Clear(); }

  // An empty record to fill: one already written, emptied, where there is one.
  std::unique_ptr<TDataLineStack> Fresh();
  // Appends the record; the stack owns it from now on. Returns it for further filling.
  TDataLineStack* Push(std::unique_ptr<TDataLineStack> record);
  void Clear() { Entries.clear(); }
  // The entries held now and those already written into the document.
  size_t Count() const { return Written + Entries.size(); }
  TDataLineStack& operator[](size_t index) { return *Entries[index]; }
  const TDataLineStack& operator[](size_t index) const { return *Entries[index]; }

  // The form of the file's bytes, from its first line (and a UTF-16 XML start); a file that
  // announces no form is GAEB 90 when one of its lines is a GAEB 90 record. The caller loads
  // the file once for this and for the reader.
  static uint8_t DetectFormatOfText(std::string_view text, bool AcceptXML = false);

  double TaxRate = 0;
  // Set for a reader that never goes back to an entry once it has started the next: each entry
  // is then written into the import document as soon as the next one starts, so that the bill
  // never exists twice in memory. Left unset, every entry stays for EmitDataLines.
  bool WriteWhenLeft = false;
  // Set for a reader that may go back to an earlier entry while it fills later ones, and says
  // when it is done with each (Done): entries are then written into the document as soon as
  // they and all before them are done, not all at the end.
  bool WriteWhenDone = false;
  // The entry pushed as the index-th (counted as Count counts) is complete; nothing while the
  // stack keeps its entries.
  void Done(size_t index);

 private:
  friend void EmitDataLines(TDXFDataStack& Stack);
  // Every entry held has been written: they count as written and go.
  void AllWritten();
  std::vector<std::unique_ptr<TDataLineStack>> Entries;
  std::unique_ptr<TDataLineStack> Spare;  // written when left, emptied, to be filled again
  std::vector<bool> Finished;  // of the entries, when written when done
  size_t Flushed = 0;          // entries at the front already written (and let go)
  size_t Written = 0;
};

// Starts the entries of one reading as every reader does: a position carries the bill's tax
// rate, anything else is marked "-". The rate's text is made once, when the reading starts.
class TDataLineMaker {
 public:
  explicit TDataLineMaker(TDXFDataStack& stack);
  // Pushes a new entry on the stack and returns it for filling.
  TDataLineStack* NewDataLine(bool isPosition);

 private:
  TDXFDataStack& Stack;
  const std::string TaxRateText;
};

// Writes one entry as a part of the import document.
void EmitDataLine(const TDataLineStack& line);
// Writes every entry still held as one part of the import document, in stack order, and lets
// each go as soon as it is written.
void EmitDataLines(TDXFDataStack& Stack);

}  // namespace import
