#pragma once

// The beacon's character of 11 bits, least significant data bit first:
//
//   bit  0      start, space
//   bits 1..7   seven data bits
//   bit  8      parity: the data bits and it hold an even number of ones
//   bits 9, 10  two stops, mark
//
// and the check that a character as received is framed and keeps parity.
// Mark is 1 throughout: a bit's log-likelihood ratio is positive for mark.

#include <array>

namespace orbilog::modem::detail {

inline constexpr int CharacterBits = 11;
inline constexpr int StartBit = 0;
inline constexpr int FirstDataBit = 1;
inline constexpr int DataBits = 7;
inline constexpr int ParityBit = 8;
inline constexpr int FirstStopBit = 9;

// One received character.
struct SoftCharacter {
    double Start = 0;      // working samples: where its start bit begins
    double BitPeriod = 8;  // working samples
    // Per bit, the log-likelihood ratio of 1 (mark) against 0 (space).
    std::array<float, CharacterBits> Llr{};
    unsigned char Value = 0;  // the most likely seven bits that keep even parity
    bool Resync = false;      // it did not start where the character before it ended
};

// The even parity bit of seven bits.
inline unsigned ParityOf(unsigned value) {
    unsigned p = value & 0x7Fu;
    p ^= p >> 4;
    p ^= p >> 2;
    p ^= p >> 1;
    return p & 1u;
}

// Whether bit k of the character of the given value is mark.
inline bool SentMark(unsigned value, int k) {
    if (k == StartBit) return false;
    if (k < ParityBit) return (value >> (k - FirstDataBit)) & 1u;
    if (k == ParityBit) return ParityOf(value) != 0;
    return true;
}

// The check on bits decided mark or space.
inline bool FrameHolds(const std::array<bool, CharacterBits>& mark) {
    unsigned ones = 0;
    for (int k = FirstDataBit; k <= ParityBit; ++k) ones += mark[static_cast<std::size_t>(k)];
    return !mark[StartBit] && mark[FirstStopBit] && mark[FirstStopBit + 1] && ones % 2 == 0;
}

// The check on the signs of the bits' ratios: a ratio of 0 speaks for
// neither, so it frames nothing.
inline bool FrameHolds(const std::array<float, CharacterBits>& llr) {
    unsigned ones = 0;
    for (int k = FirstDataBit; k <= ParityBit; ++k) ones += llr[static_cast<std::size_t>(k)] > 0;
    return llr[StartBit] < 0 && llr[FirstStopBit] > 0 && llr[FirstStopBit + 1] > 0 && ones % 2 == 0;
}

}  // namespace orbilog::modem::detail
