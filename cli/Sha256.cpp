/*
 * Computes SHA-256 over bytes that arrive in pieces. Update gathers them into 64-byte blocks and
 * keeps a partial block in pending_. Compress runs full blocks through the portable round function
 * or, on x86-64 with GCC-style compilers and a processor that reports SHA extensions, through the
 * SHA instructions. Both paths read and update the same state_, so the engine does not change the
 * digest. HexDigest appends the padding and length, then writes the eight state words in
 * hexadecimal.
 */
#include "Sha256.h"

#if defined(__GNUC__) && defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#define ORBILOG_SHA_INSTRUCTIONS 1
#endif

#include <algorithm>
#include <bit>
#include <cstring>

namespace orbilog::cli {
namespace {

// The 64 round constants of the SHA-256 standard, in round order; the instruction path loads four
// at a time.
constexpr std::array<std::uint32_t, 64> RoundConstants = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// SHA-256 reads its message words most significant byte first, whatever the machine's byte order.
std::uint32_t BigEndian(const unsigned char* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | std::uint32_t{p[3]};
}

void CompressPortable(std::array<std::uint32_t, 8>& state, const unsigned char* block) {
    std::uint32_t w[64];
    // The message schedule is the block's 16 words, then 48 more words, each built from four
    // earlier ones.
    for (int i = 0; i < 16; ++i) w[i] = BigEndian(block + 4 * i);
    for (int i = 16; i < 64; ++i) {
        const std::uint32_t s0 = std::rotr(w[i - 15], 7) ^ std::rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const std::uint32_t s1 = std::rotr(w[i - 2], 17) ^ std::rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    std::uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    for (int i = 0; i < 64; ++i) {
        const std::uint32_t t1 = h + (std::rotr(e, 6) ^ std::rotr(e, 11) ^ std::rotr(e, 25)) + ((e & f) ^ (~e & g)) +
                                 RoundConstants[static_cast<std::size_t>(i)] + w[i];
        const std::uint32_t t2 = (std::rotr(a, 2) ^ std::rotr(a, 13) ^ std::rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // Adding the working variables back onto the state chains this block to the ones before it.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
}

#ifdef ORBILOG_SHA_INSTRUCTIONS
bool HasShaInstructions() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    // CPUID leaf 1 reports SSE4.1 and SSSE3 in ECX, which the shuffles and blends below need; leaf
    // 7, subleaf 0, reports SHA in EBX.
    if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_SSE4_1) || !(c & bit_SSSE3)) return false;
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
    return (b & (1u << 29)) != 0;  // SHA extensions
}

// The state is kept in two registers as ABEF and CDGH; each group of four
// rounds takes four message words plus their round constants.
__attribute__((target("sha,sse4.1,ssse3"))) void CompressWithInstructions(std::array<std::uint32_t, 8>& state,
                                                                          const unsigned char* data,
                                                                          std::size_t count) {
    const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
    __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[0]));
    __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[4]));
    // The state loads as a,b,c,d and e,f,g,h from the low lane up. These shuffles regroup it into
    // the ABEF and CDGH order that the round instruction takes, and the stores at the end undo
    // this.
    __m128i cdab = _mm_shuffle_epi32(dcba, 0xB1);
    __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1B);
    __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
    __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);

    for (; count > 0; --count, data += 64) {
        const __m128i abefBefore = abef;
        const __m128i cdghBefore = cdgh;
        __m128i w[4];
        for (int group = 0; group < 16; ++group) {
            // w is a ring of four registers holding the last 16 schedule words; slot group % 4 is
            // the one being replaced, and it still holds the words from four groups back.
            __m128i& words = w[group % 4];
            if (group < 4) {
                words = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * group)), byteSwap);
            } else {
                // W[t-16] + s0(W[t-15]) + W[t-7], then + s1(W[t-2]).
                const __m128i back7 = _mm_alignr_epi8(w[(group + 3) % 4], w[(group + 2) % 4], 4);
                words = _mm_add_epi32(_mm_sha256msg1_epu32(words, w[(group + 1) % 4]), back7);
                words = _mm_sha256msg2_epu32(words, w[(group + 3) % 4]);
            }
            __m128i message = _mm_add_epi32(
                words, _mm_loadu_si128(reinterpret_cast<const __m128i*>(&RoundConstants[static_cast<std::size_t>(4 * group)])));
            // Each rnds2 performs two rounds using the two low words of message. The shuffle then
            // moves the upper two words down for the next two rounds, so a group makes four rounds
            // and the 16 groups make all 64.
            cdgh = _mm_sha256rnds2_epu32(cdgh, abef, message);
            message = _mm_shuffle_epi32(message, 0x0E);
            abef = _mm_sha256rnds2_epu32(abef, cdgh, message);
        }
        abef = _mm_add_epi32(abef, abefBefore);
        cdgh = _mm_add_epi32(cdgh, cdghBefore);
    }

    const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
    const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[0]), _mm_blend_epi16(feba, dchg, 0xF0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[4]), _mm_alignr_epi8(dchg, feba, 8));
}
#endif

}  // namespace

Sha256::Sha256(Engine engine)
    : state_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19} {
#ifdef ORBILOG_SHA_INSTRUCTIONS
    // The processor is checked once per process. Engine::Portable, or a processor without the
    // instructions, keeps the portable path.
    static const bool available = HasShaInstructions();
    hardware_ = engine == Engine::Fast && available;
#else
    (void)engine;
    hardware_ = false;
#endif
}

void Sha256::Compress(const unsigned char* blocks, std::size_t count) {
#ifdef ORBILOG_SHA_INSTRUCTIONS
    if (hardware_) {
        CompressWithInstructions(state_, blocks, count);
        return;
    }
#endif
    for (; count > 0; --count, blocks += 64) CompressPortable(state_, blocks);
}

void Sha256::Update(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t left = bytes.size();
    length_ += left;
    // Fills the partial block first; if the input cannot complete it, nothing is compressed and
    // the bytes wait in pending_.
    if (pendingSize_ > 0) {
        const std::size_t take = std::min(left, pending_.size() - pendingSize_);
        std::memcpy(pending_.data() + pendingSize_, p, take);
        pendingSize_ += take;
        p += take;
        left -= take;
        if (pendingSize_ < pending_.size()) return;
        Compress(pending_.data(), 1);
        pendingSize_ = 0;
    }
    // Full blocks are compressed straight from the input, and at most 63 bytes are kept. With 10
    // bytes pending and 200 given, 54 bytes complete the pending block and 146 remain: two blocks
    // are compressed and 18 bytes are kept.
    Compress(p, left / 64);
    p += left / 64 * 64;
    left %= 64;
    std::memcpy(pending_.data(), p, left);
    pendingSize_ = left;
}

std::string Sha256::HexDigest() {
    // A one bit, zeros up to 56 bytes past a block boundary, then the length in bits.
    const std::uint64_t bits = length_ * 8;
    unsigned char tail[72] = {0x80};
    // 56 or 120 makes the pending bytes, the padding and the 8 length bytes end on a block
    // boundary. With 10 pending, padding is 46 and the total is 64; with 60 pending, padding is 60
    // and the total is 128. bits is taken before this Update adds the tail to length_.
    const std::size_t padding = (pendingSize_ < 56 ? 56 : 120) - pendingSize_;
    for (int i = 0; i < 8; ++i) tail[padding + static_cast<std::size_t>(i)] = static_cast<unsigned char>(bits >> (56 - 8 * i));
    Update(std::string_view(reinterpret_cast<const char*>(tail), padding + 8));
    static constexpr char Hex[] = "0123456789abcdef";
    std::string hex;
    for (std::uint32_t word : state_)
        for (int shift = 28; shift >= 0; shift -= 4) hex += Hex[(word >> shift) & 15];
    return hex;
}

std::string Sha256Hex(std::string_view bytes) {
    Sha256 hash;
    hash.Update(bytes);
    return hash.HexDigest();
}

}  // namespace orbilog::cli
