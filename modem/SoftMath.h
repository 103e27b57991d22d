#pragma once

// The arithmetic of soft decisions on characters: log-likelihoods of the 128
// values of a character from its bits' ratios, and the most likely value.

#include <array>
#include <cmath>

#include "CharacterFrame.h"

namespace orbilog::modem::detail {

// ln I0(x) for x >= 0 (modified Bessel function of the first kind), to about
// seven digits: the polynomials of Abramowitz and Stegun 9.8.1 and 9.8.2.
inline double LogBesselI0(double x) {
    if (x < 3.75) {
        const double t = (x / 3.75) * (x / 3.75);
        return std::log(1 + t * (3.5156229 + t * (3.0899424 + t * (1.2067492 + t * (0.2659732 + t * (0.0360768 + t * 0.0045813))))));
    }
    const double t = 3.75 / x;
    const double p = 0.39894228 + t * (0.01328592 + t * (0.00225319 + t * (-0.00157565 + t * (0.00916281 + t * (-0.02057706 + t * (0.02635537 + t * (-0.01647633 + t * 0.00392377)))))));
    return x + std::log(p) - 0.5 * std::log(x);
}

// ln I0(x) for x >= 0 from a table (to x = 64, steps of 1/16, linear in
// between) and the asymptotic series beyond: within about 1e-3, for the
// search's quick ratios at every sample.
inline float FastLogBesselI0(float x) {
    static const std::array<float, 1026> table = [] {
        std::array<float, 1026> t{};
        for (std::size_t i = 0; i < t.size(); ++i) t[i] = static_cast<float>(LogBesselI0(static_cast<double>(i) / 16));
        return t;
    }();
    if (x < 64) {
        const float at = x * 16;
        const auto i = static_cast<std::size_t>(at);
        const float w = at - static_cast<float>(i);
        return table[i] + w * (table[i + 1] - table[i]);
    }
    return x - 0.5f * std::log(6.2831853f * x) + 0.125f / x;
}

// Log-likelihoods (up to a common constant) of the 128 values from the
// ratios of the seven data bits and the parity bit (positive for 1).
inline std::array<float, 128> CharacterScores(const float* llr) {
    std::array<float, 128> scores;
    for (unsigned v = 0; v < 128; ++v) {
        float s = 0;
        for (unsigned b = 0; b < 7; ++b) s += ((v >> b) & 1u) ? llr[b] : -llr[b];
        s += ParityOf(v) ? llr[7] : -llr[7];
        scores[v] = 0.5f * s;
    }
    return scores;
}

inline double LogSumExp(const float* values, std::size_t count) {
    float top = values[0];
    for (std::size_t i = 1; i < count; ++i) top = std::max(top, values[i]);
    double sum = 0;
    for (std::size_t i = 0; i < count; ++i) sum += std::exp(static_cast<double>(values[i] - top));
    return top + std::log(sum);
}

// The value whose bits and parity agree best with the ratios: the signs,
// with the least certain of the eight bits turned when parity fails.
inline unsigned char MostLikelyValue(const float* llr) {
    unsigned v = 0, ones = 0;
    int weakest = 0;
    for (int b = 0; b < 8; ++b) {
        const bool one = llr[b] > 0;
        if (b < 7 && one) v |= 1u << b;
        ones += one;
        if (std::abs(llr[b]) < std::abs(llr[weakest])) weakest = b;
    }
    if (ones % 2 == 1 && weakest < 7) v ^= 1u << weakest;
    return static_cast<unsigned char>(v);
}

}  // namespace orbilog::modem::detail
