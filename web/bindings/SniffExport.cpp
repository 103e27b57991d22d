// What a file is, from its first bytes: a log, a recording, or neither.

#include <string_view>

#include "Buffers.h"
#include "modem/Sniff.h"

namespace {

// A raw log is 7-bit text: a NUL, or a quarter of the bytes either control
// bytes (other than the line ends, tab, form feed, escape and the end-of-file
// mark of old tools) or above 127, say that the bytes are no log at all. A
// few stray ones, as a noisy channel makes, do not: the decoder skips what it
// cannot read. Random bytes are more than half such bytes.
bool LooksBinary(std::string_view bytes) {
    std::size_t odd = 0;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b == 0) return true;
        const bool allowed = b == '\t' || b == '\n' || b == '\r' || b == '\f' || b == 0x1a || b == 0x1b;
        if ((b < 0x20 && !allowed) || b >= 0x7f) ++odd;
    }
    return odd * 4 > bytes.size();
}

}  // namespace

ORBILOG_EXPORT(orbilog_sniff) std::int32_t orbilog_sniff(std::uint32_t size) {
    const std::string_view first = orbilog::web::Input(size);
    if (first.empty()) return 3;
    if (orbilog::modem::LooksLikeRecording(first)) return 1;
    return LooksBinary(first) ? 2 : 0;
}
