#pragma once

#include <string>
#include <string_view>

namespace orbilog {

// Appends bytes read as ISO 8859-1 characters (one byte, one character) to
// out as UTF-8.
void AppendLatin1AsUtf8(std::string& out, std::string_view bytes);

}  // namespace orbilog
