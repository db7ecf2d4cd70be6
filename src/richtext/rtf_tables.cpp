#include "richtext/rtf_tables.h"

#include <algorithm>

#include "richtext/rtf_keywords.h"

namespace richtext {
namespace {

// Deeper \itap levels count as the deepest.
constexpr uint8_t kMaxTableDepth = 64;

}  // namespace

uint8_t TRtfTables::NestingLevel(int32_t value) {
  return static_cast<uint8_t>(std::clamp<int32_t>(value, 0, kMaxTableDepth));
}

void TRtfTables::OpenTo(size_t depth) {
  while (builder_.OpenTables() < depth) builder_.StartTable();
  while (builder_.OpenTables() > depth) builder_.EndTable();
}

void TRtfTables::EndRow(bool nested) {
  TRowDefinition& definition = Row(nested);
  builder_.EndRow(definition);
  // \lastrow may stand in the row definition before the cells: the table ends after the row.
  if (definition.lastRow) {
    definition.lastRow = false;
    builder_.EndTable();
  }
}

void TRtfTables::RowProperty(uint8_t which, int32_t value, bool nested) {
  TRowDefinition& definition = Row(nested);
  switch (which) {
    case kPropLastRow: definition.lastRow = true; break;
    case kPropRowDefaults: definition = TRowDefinition{}; break;
    case kPropCellMerged: definition.nextCovered = true; break;
    case kPropCellBoundary:
      definition.cells.push_back(TRowDefinition::Cell{value, definition.nextCovered});
      definition.nextCovered = false;
      break;
    default: break;
  }
}

}  // namespace richtext
