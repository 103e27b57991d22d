/*
 * Turns each byte into one code point written as UTF-8: bytes below 0x80 stay as they are, and
 * 0xE9 becomes 0xC3 0xA9.
 */
#include "telemetry/Latin1.h"

namespace orbilog {

void AppendLatin1AsUtf8(std::string& out, std::string_view bytes) {
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out.push_back(c);
        } else {
            out.push_back(static_cast<char>(0xC0 | (byte >> 6)));
            out.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        }
    }
}

}  // namespace orbilog
