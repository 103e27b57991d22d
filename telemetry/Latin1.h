#pragma once

#include <string>
#include <string_view>

namespace orbilog {

// Bytes read as ISO 8859-1 characters (one byte, one character), as UTF-8.
std::string Latin1ToUtf8(std::string_view bytes);

// Appends the same to out.
void AppendLatin1AsUtf8(std::string& out, std::string_view bytes);

}  // namespace orbilog
