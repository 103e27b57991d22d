#pragma once

#include <string>
#include <string_view>

namespace orbilog {

// UTF-8 to UTF-16 and back, for the Windows API's wide-character functions.
// Returns false when the text is not valid in its encoding.
bool Utf8ToUtf16(std::string_view utf8, std::wstring& utf16);
bool Utf16ToUtf8(std::wstring_view utf16, std::string& utf8);

}  // namespace orbilog
