// The regional settings the document's numbers follow.
#pragma once

namespace platform {

// The decimal separator of the regional settings ("," on a German system).
char DecimalSeparator();
// Tests and tools: force a decimal separator for this process (0 restores the system's).
void OverrideDecimalSeparator(char separator);

}  // namespace platform
