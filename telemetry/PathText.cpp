#include "telemetry/PathText.h"

#include <cstddef>

namespace orbilog {
namespace {

// The length of the valid UTF-8 sequence at text[at], or 0 when the byte
// there does not begin one (a stray continuation byte, an overlong form, a
// surrogate, a code point past U+10FFFF, or a sequence cut short).
std::size_t Utf8SequenceAt(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) return 1;
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (text.size() - at < length) return 0;
    const auto second = static_cast<unsigned char>(text[at + 1]);
    if (second < low || second > high) return 0;
    for (std::size_t k = 2; k < length; ++k)
        if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) return 0;
    return length;
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// Whether the text already holds what reads as an escape: \x and two hex digits.
bool HoldsEscape(std::string_view text) {
    for (std::size_t at = text.find("\\x"); at != std::string_view::npos; at = text.find("\\x", at + 1))
        if (at + 3 < text.size() && IsHexDigit(text[at + 2]) && IsHexDigit(text[at + 3])) return true;
    return false;
}

bool IsValidUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = Utf8SequenceAt(text, at);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

void AppendEscape(std::string& out, unsigned char byte) {
    constexpr char digits[] = "0123456789ABCDEF";
    out += "\\x";
    out.push_back(digits[byte >> 4]);
    out.push_back(digits[byte & 0x0F]);
}

}  // namespace

std::string PathText(std::string_view path) {
    if (IsValidUtf8(path) && !HoldsEscape(path)) return std::string(path);
    std::string out;
    out.reserve(path.size() + 8);
    for (std::size_t at = 0; at < path.size();) {
        const std::size_t length = Utf8SequenceAt(path, at);
        if (length == 0 || path[at] == '\\') {
            AppendEscape(out, static_cast<unsigned char>(path[at]));
            ++at;
        } else {
            out.append(path.substr(at, length));
            at += length;
        }
    }
    return out;
}

}  // namespace orbilog
