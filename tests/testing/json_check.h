// A strict checker for the compact JSON text the document writer produces.
#pragma once

#include <string_view>

namespace testing_support {

// True when the whole text is one JSON value (bytes above 127 are taken as they are).
bool IsJson(std::string_view text);

}  // namespace testing_support
