/*
 * Checks whether a path is well-formed UTF-8; if it is not, it is read as Latin-1 and converted
 * with Latin1ToUtf8.
 */
#include "Utf8Text.h"

#include <cstdint>

#include "Latin1.h"

namespace orbilog::cli {

bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        int more;
        std::uint32_t code;
        if (c < 0x80) { ++i; continue; }
        // Lead bytes C0, C1 and those above F4 are refused here, since they could only start
        // overlong or out-of-range sequences.
        if (c >= 0xC2 && c <= 0xDF) { more = 1; code = c & 0x1F; }
        else if (c >= 0xE0 && c <= 0xEF) { more = 2; code = c & 0x0F; }
        else if (c >= 0xF0 && c <= 0xF4) { more = 3; code = c & 0x07; }
        else return false;
        // The lead byte and all of its continuation bytes must lie inside the text.
        if (i + static_cast<std::size_t>(more) >= text.size()) return false;
        for (int k = 1; k <= more; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Three-byte forms must reach 0x800 and avoid surrogates, and four-byte forms must fall
        // from 0x10000 to 0x10FFFF, which rejects overlong E0 and F0 sequences.
        if ((more == 2 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
            (more == 3 && (code < 0x10000 || code > 0x10FFFF)))
            return false;
        i += static_cast<std::size_t>(more) + 1;
    }
    return true;
}

std::string PathAsUtf8(const std::string& path) {
    return IsValidUtf8(path) ? path : Latin1ToUtf8(path);
}

}  // namespace orbilog::cli
