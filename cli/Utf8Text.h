#pragma once

#include <string>
#include <string_view>

namespace orbilog::cli {

// Whether text is well-formed UTF-8 (no overlong forms, surrogates or code
// points beyond U+10FFFF).
bool IsValidUtf8(std::string_view text);

// A path as UTF-8: kept when it is valid UTF-8, else read as ISO 8859-1.
std::string PathAsUtf8(const std::string& path);

}  // namespace orbilog::cli
