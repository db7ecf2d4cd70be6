// RTF tables: rows defined by \trowd ... \cellx, ended by \cell and \row, nested by \itapN. The
// reader flushes its pending text first; this part keeps the definitions and the open tables.
#pragma once

#include <cstddef>
#include <cstdint>

#include "richtext/rtf_builder.h"

namespace richtext {

class TRtfTables {
 public:
  explicit TRtfTables(TRtfBuilder& builder) : builder_(builder) {}

  // \itapN as a nesting level: a number in the data must not open that many tables.
  static uint8_t NestingLevel(int32_t value);

  size_t Open() const { return builder_.OpenTables(); }
  // Starts or ends tables until `depth` are open.
  void OpenTo(size_t depth);
  void EndCell() { builder_.EndCell(); }
  void EndRow(bool nested);
  // \trowd, \lastrow, \clmrg or \clvmrg, \cellx: the row being defined, outside or inside
  // nesttableprops.
  void RowProperty(uint8_t which, int32_t value, bool nested);

 private:
  TRowDefinition& Row(bool nested) { return rows_[nested ? 1 : 0]; }

  TRtfBuilder& builder_;
  // Rows of the outer table and of nested tables are defined apart: a nested row's definition
  // must not become the enclosing row's.
  TRowDefinition rows_[2];
};

}  // namespace richtext
