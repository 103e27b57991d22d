#pragma once

// Finding where an item of a raw log ends, sixteen bytes at a time where the
// processor allows. Inline: the parser calls it once per item.

#include <bit>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orbilog {

inline bool EndsItem(char c) { return c == ',' || c == '\n' || c == '\r'; }

// The first byte of [p, end) that ends an item (a comma, LF or CR), or end.
// firstU is set to the first 'U' in front of it, where the marker may begin,
// unless it was set already.
inline const char* FindItemEnd(const char* p, const char* end, const char*& firstU) {
#if defined(__SSE2__)
    const __m128i comma = _mm_set1_epi8(',');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i u = _mm_set1_epi8('U');
    while (end - p >= 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const auto stops = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(chunk, comma), _mm_cmpeq_epi8(chunk, lf)), _mm_cmpeq_epi8(chunk, cr))));
        auto us = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, u)));
        if (stops != 0) {
            const int at = std::countr_zero(stops);
            us &= (1u << at) - 1;
            if (us != 0 && !firstU) firstU = p + std::countr_zero(us);
            return p + at;
        }
        if (us != 0 && !firstU) firstU = p + std::countr_zero(us);
        p += 16;
    }
#endif
    for (; p < end; ++p) {
        if (EndsItem(*p)) return p;
        if (*p == 'U' && !firstU) firstU = p;
    }
    return end;
}

}  // namespace orbilog
