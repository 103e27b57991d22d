/*
 * Converts between UTF-8 and UTF-16 with the Win32 calls, each in two passes: one to measure, one
 * to fill a buffer of that size.
 */
#include "telemetry/Utf16Win32.h"

#include <windows.h>

#include <climits>

namespace orbilog {

bool Utf8ToUtf16(std::string_view utf8, std::wstring& utf16) {
    utf16.clear();
    if (utf8.empty()) return true;
    // The Win32 calls take int lengths, so longer text is refused; passing the length explicitly
    // means no terminating zero is added to the result.
    if (utf8.size() > INT_MAX) return false;
    const int length = static_cast<int>(utf8.size());
    // MB_ERR_INVALID_CHARS makes any invalid UTF-8 sequence fail the call, so a needed count of
    // zero or less returns false.
    const int needed = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, nullptr, 0);
    if (needed <= 0) return false;
    utf16.resize(static_cast<std::size_t>(needed));
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, utf16.data(), needed) == needed;
}

bool Utf16ToUtf8(std::wstring_view utf16, std::string& utf8) {
    utf8.clear();
    if (utf16.empty()) return true;
    if (utf16.size() > INT_MAX) return false;
    const int length = static_cast<int>(utf16.size());
    const int needed =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16.data(), length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return false;
    utf8.resize(static_cast<std::size_t>(needed));
    return WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16.data(), length, utf8.data(), needed, nullptr,
                               nullptr) == needed;
}

}  // namespace orbilog
