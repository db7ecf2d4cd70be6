// The entries a reader collected, against a table of what each must hold.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/data_line_stack.h"

namespace import {

// The fields come in the order the tables list them, so a brace list fills them left to right;
// there is no field for Number because every entry must have it empty.
struct ExpectedEntry {
  std::string TypLine, Position, Quantity, Unit, ShortText, LongText, TaxRate, Price;
};

inline void ExpectEntries(const TDXFDataStack& stack, const std::vector<ExpectedEntry>& entries) {
  // The counts must match before the loop, so both `stack[i]` and `entries[i]` stay in range; on a
  // mismatch no entry is compared.
  ASSERT_EQ(stack.Count(), entries.size());
  for (size_t i = 0; i < stack.Count(); ++i) {
    const TDataLineStack& got = stack[i];
    const ExpectedEntry& want = entries[i];
    SCOPED_TRACE("entry " + std::to_string(i));
    EXPECT_EQ(got.TypLine, want.TypLine);
    EXPECT_EQ(got.Position, want.Position);
    EXPECT_EQ(got.Quantity, want.Quantity);
    EXPECT_EQ(got.Unit, want.Unit);
    EXPECT_EQ(got.ShortText, want.ShortText);
    EXPECT_EQ(got.LongText, want.LongText);
    EXPECT_EQ(got.TaxRate, want.TaxRate);
    EXPECT_EQ(got.Price, want.Price);
    // Number is expected empty for every entry, whatever the table says.
    EXPECT_EQ(got.Number, "");
  }
}

}  // namespace import
