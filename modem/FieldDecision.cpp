#include "FieldDecision.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "telemetry/FieldCheck.h"

namespace orbilog::modem::detail {

FieldChoice ChooseField(const std::array<const CharacterLogs*, 6>& characters, const FieldPrior& prior) {
    constexpr double NoWay = -std::numeric_limits<double>::infinity();
    // Over the five digits, by the exclusive or of those so far: the largest
    // log-probability of a way there (with the digits it took) and the sum of
    // the probabilities of all ways there.
    std::array<double, 16> best, sum;
    std::array<std::array<char, 5>, 16> digits{};
    best.fill(NoWay);
    sum.fill(0);
    best[0] = 0;
    sum[0] = 1;
    int freeDigits = 0;
    for (int position = 0; position < 5; ++position) {
        const CharacterLogs& logs = *characters[static_cast<std::size_t>(position)];
        int only = position == 0 ? prior.Channel0 : position == 1 ? prior.Channel1 : -1;
        if (only < 0) ++freeDigits;
        std::array<double, 16> nextBest, nextSum;
        std::array<std::array<char, 5>, 16> nextDigits{};
        nextBest.fill(NoWay);
        nextSum.fill(0);
        for (int d = 0; d <= 9; ++d) {
            if (only >= 0 && d != only) continue;
            const double l = logs[static_cast<std::size_t>('0' + d)];
            const double p = std::exp(l);
            for (int x = 0; x < 16; ++x) {
                if (best[static_cast<std::size_t>(x)] == NoWay) continue;
                const auto y = static_cast<std::size_t>(x ^ d);
                nextSum[y] += sum[static_cast<std::size_t>(x)] * p;
                const double b = best[static_cast<std::size_t>(x)] + l;
                if (b > nextBest[y]) {
                    nextBest[y] = b;
                    nextDigits[y] = digits[static_cast<std::size_t>(x)];
                    nextDigits[y][static_cast<std::size_t>(position)] = static_cast<char>('0' + d);
                }
            }
        }
        best = nextBest;
        sum = nextSum;
        digits = nextDigits;
    }
    // The check character each exclusive or calls for.
    const CharacterLogs& checkLogs = *characters[5];
    FieldChoice choice;
    double bestLog = NoWay, passing = 0;
    for (int x = 0; x < 16; ++x) {
        if (best[static_cast<std::size_t>(x)] == NoWay) continue;
        const char check = CheckCharacter(x, 0, 0, 0, 0);
        const double l = checkLogs[static_cast<std::size_t>(check)];
        passing += sum[static_cast<std::size_t>(x)] * std::exp(l);
        if (best[static_cast<std::size_t>(x)] + l > bestLog) {
            bestLog = best[static_cast<std::size_t>(x)] + l;
            for (std::size_t i = 0; i < 5; ++i) choice.Best[i] = digits[static_cast<std::size_t>(x)][i];
            choice.Best[5] = check;
        }
    }
    // Passing fields share 1 - w of the prior evenly; any six characters
    // share w evenly, 128^-6 each.
    const double w = prior.OtherWeight;
    const double each = (1 - w) / std::pow(10.0, freeDigits);
    const double other = w * std::pow(128.0, -6);
    choice.Posterior = (each * std::exp(bestLog) + other * std::exp(bestLog)) / (each * passing + other);
    // A character may also have been sent otherwise than the field called
    // for (a damaged log, a status word in hexadecimal): with the chance
    // `Corruption`, as any of the 128 values. Best is what was sent only if
    // none of its characters was: against each character's own evidence for
    // Best's value there.
    const double c = prior.Corruption;
    for (std::size_t i = 0; i < 6; ++i) {
        const double q = std::exp(static_cast<double>((*characters[i])[static_cast<unsigned char>(choice.Best[i])]));
        choice.Posterior /= 1 + c / (128 * (1 - c) * std::max(q, 1e-300));
    }
    return choice;
}

}  // namespace orbilog::modem::detail
