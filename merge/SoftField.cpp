// Diversity combining meets the field check: the characters' summed
// reliabilities score every field that passes, and the best is taken only
// when it stands well above the rest, as the demodulator does for one copy.

#include "merge/SoftField.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace orbilog::merge {
namespace {

constexpr std::string_view Hex = "0123456789ABCDEF";
// The prior of a field that was sent failing its check, against one that passes.
constexpr double OtherWeight = 1e-3;

// The log-likelihood (up to a constant shared by every character) that c was
// sent: its seven data bits and its even parity bit against their LLRs.
double CharacterScore(const CharacterLlr& llr, unsigned char c) {
    double score = 0;
    for (std::size_t bit = 0; bit < 7; ++bit) score += ((c >> bit) & 1u) ? llr[bit] : -llr[bit];
    const bool parity = (std::popcount(static_cast<unsigned>(c)) & 1) != 0;  // the bit that makes the ones even
    score += parity ? llr[7] : -llr[7];
    return score / 2;
}

double LogAdd(double a, double b) {
    if (a == -std::numeric_limits<double>::infinity()) return b;
    if (b == -std::numeric_limits<double>::infinity()) return a;
    const double high = std::max(a, b);
    return high + std::log1p(std::exp(std::min(a, b) - high));
}

}  // namespace

void AddCharacterLlrs(std::span<CharacterLlr, FieldLength> sum, std::span<const CharacterLlr, FieldLength> copy) {
    for (std::size_t i = 0; i < FieldLength; ++i)
        for (std::size_t bit = 0; bit < sum[i].size(); ++bit) sum[i][bit] += copy[i][bit];
}

std::string DecideField(std::span<const CharacterLlr, FieldLength> llr, int channel, double posterior) {
    if (channel < 0 || channel > 99) return {};
    std::array<std::array<double, 10>, 5> digit{};
    for (std::size_t p = 0; p < 5; ++p)
        for (int d = 0; d < 10; ++d)
            digit[p][static_cast<std::size_t>(d)] = CharacterScore(llr[p], static_cast<unsigned char>('0' + d));
    std::array<double, 16> check{};
    for (std::size_t x = 0; x < 16; ++x) check[x] = CharacterScore(llr[5], static_cast<unsigned char>(Hex[x]));

    // Every passing field of any channel, summed by the exclusive or of its digits.
    constexpr double None = -std::numeric_limits<double>::infinity();
    std::array<double, 16> total;
    total.fill(None);
    total[0] = 0;
    for (std::size_t p = 0; p < 5; ++p) {
        std::array<double, 16> next;
        next.fill(None);
        for (std::size_t x = 0; x < 16; ++x) {
            if (total[x] == None) continue;
            for (std::size_t d = 0; d < 10; ++d) next[x ^ d] = LogAdd(next[x ^ d], total[x] + digit[p][d]);
        }
        total = next;
    }
    double all = None;
    for (std::size_t x = 0; x < 16; ++x) all = LogAdd(all, total[x] + check[x]);
    // Or the field was sent as it came, failing its check (a log holds some
    // damaged rows): the most likely characters of all, at a small prior. The
    // nearest passing field is then no decision but an invention.
    double asReceived = std::log(OtherWeight);
    for (std::size_t p = 0; p < FieldLength; ++p) {
        double most = None;
        for (unsigned c = 0; c < 128; ++c) most = std::max(most, CharacterScore(llr[p], static_cast<unsigned char>(c)));
        asReceived += most;
    }
    all = LogAdd(all, asReceived);

    const auto d0 = static_cast<std::size_t>(channel / 10), d1 = static_cast<std::size_t>(channel % 10);
    double best = None;
    std::string field;
    for (std::size_t d2 = 0; d2 < 10; ++d2)
        for (std::size_t d3 = 0; d3 < 10; ++d3)
            for (std::size_t d4 = 0; d4 < 10; ++d4) {
                const std::size_t x = d0 ^ d1 ^ d2 ^ d3 ^ d4;
                const double score = digit[0][d0] + digit[1][d1] + digit[2][d2] + digit[3][d3] + digit[4][d4] + check[x];
                if (score <= best) continue;
                best = score;
                field = {static_cast<char>('0' + d0), static_cast<char>('0' + d1), static_cast<char>('0' + d2),
                         static_cast<char>('0' + d3), static_cast<char>('0' + d4), Hex[x]};
            }
    if (std::exp(best - all) < posterior) return {};
    return field;
}

}  // namespace orbilog::merge
