#include "BitClock.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace orbilog::modem::detail {
namespace {

constexpr int Bits = CharacterBits;
constexpr double PredictedSpan = 0.25;  // bits either side of the foretold start searched for its edge
constexpr double Step = 1.0 / 16;       // bits
// A resync fits the start and the bit period to this many characters of the run it begins.
constexpr int AcquireCharacters = 16;
// A run is acquired whole once it holds this many characters; a shorter one
// is placed by its first character's edges alone.
constexpr int AcquireRun = 3;
// How far the bit rate may be off 1200 baud: a beacon's clock of 3 %, and room.
constexpr double ClockLimit = 0.04;
// The period is searched in steps of this share of a bit, then of a quarter of it about the best.
constexpr double RoughPeriodStep = 0.004;
constexpr double FinePeriodStep = 0.001;
// An acquired period this far from the one the search assumed has it search again.
constexpr double PeriodMoved = 0.002;

}  // namespace

BitClock::BitClock(const Tones& tones, double loopGain) : tones_(tones), loopGain_(loopGain) { UpdateOffsets(); }

void BitClock::UpdateOffsets() {
    for (int k = 0; k < Bits; ++k)
        offsets_[static_cast<std::size_t>(k)] = static_cast<int>(std::lround(Tones::BitEnd(0, k, period_)));
    shortLength_ = static_cast<int>(std::floor(Bits * period_));
}

void BitClock::Restart() {
    lastStart_ = -1e18;
    followed_ = 0;
}

// The timing metric of a character starting there: the sum over its bits of
// | |mark| - |space| |, largest where the windows line up with the bits,
// and the framing, space in the start bit and mark in the stop bits, so that
// windows lined up with the bits a whole bit off score less. The tones are
// not scaled to each other.
double BitClock::Edge(double start) const {
    double sum = 0;
    for (int k = 0; k < Bits; ++k) {
        const double end = Tones::BitEnd(start, k, period_);
        const float m = tones_.MarkMagnitudeAt(end);
        const float s = tones_.SpaceMagnitudeAt(end);
        sum += std::abs(m - s);
        if (k == StartBit) sum += s - m;
        else if (k >= FirstStopBit) sum += m - s;
    }
    return sum;
}

double BitClock::Refine(double from, double to) const {
    // Only windows the front end has made.
    to = std::min(to, static_cast<double>(tones_.Front().Produced()) - 2 - Bits * period_);
    from = std::min(from, to);
    double best = from, bestMetric = -1;
    for (double t = from; t <= to + 1e-9; t += Step * period_) {
        const double m = Edge(t);
        if (m > bestMetric) {
            bestMetric = m;
            best = t;
        }
    }
    return best;
}

// Where a run of characters that follow each other starts, and the bit
// period: the pair whose bit windows line up best with the edges of the
// first characters of the run together. True when the period moved far.
bool BitClock::Acquire(double coarse, int run) {
    const int count = std::min(run + 1, AcquireCharacters);
    const double nominal = period_;
    const double produced = static_cast<double>(tones_.Front().Produced());
    const auto fit = [&](double low, double high, double periodStep, double from, double to) {
        double bestStart = coarse, bestPeriod = nominal, bestMetric = -1;
        for (double p = low; p <= high + 1e-9; p += periodStep) {
            period_ = p;
            for (double t = from; t <= to + 1e-9; t += Step * p) {
                if (t + (count * Bits + 1) * p + 2 > produced) continue;
                double metric = 0;
                for (int i = 0; i < count; ++i) metric += Edge(t + i * Bits * p);
                if (metric > bestMetric) {
                    bestMetric = metric;
                    bestStart = t;
                    bestPeriod = p;
                }
            }
        }
        return std::pair(bestStart, bestPeriod);
    };
    const double wide = 0.5 * nominal;
    bool moved = false;
    if (periodCount_ >= AcquireCharacters) {
        // The period is known and the loop follows it: only where the run starts.
        lastStart_ = fit(nominal, nominal, 1, coarse - wide, coarse + wide).first;
        period_ = nominal;
        followed_ = count;
        UpdateOffsets();
        return moved;
    }
    // The bit period may move only as far as a beacon's clock can be off:
    // in rough steps, then in fine steps about the best.
    const double low = SamplesPerBit / (1 + ClockLimit), high = SamplesPerBit / (1 - ClockLimit);
    const auto [roughStart, roughPeriod] = fit(low, high, SamplesPerBit * RoughPeriodStep, coarse - wide, coarse + wide);
    const auto [start, period] = fit(std::max(low, roughPeriod - SamplesPerBit * RoughPeriodStep),
                                     std::min(high, roughPeriod + SamplesPerBit * RoughPeriodStep),
                                     SamplesPerBit * FinePeriodStep, roughStart - 2 * Step * roughPeriod,
                                     roughStart + 2 * Step * roughPeriod);
    // A fit to noise would take the period anywhere: it is kept only when
    // most of the characters it lines up are framed as characters are.
    period_ = period;
    int framed = 0;
    for (int i = 0; i < count; ++i) {
        const double at = start + i * Bits * period;
        std::array<bool, Bits> mark{};
        for (int k = 0; k < Bits; ++k) {
            const double end = Tones::BitEnd(at, k, period);
            mark[static_cast<std::size_t>(k)] = tones_.MarkMagnitudeAt(end) > tones_.SpaceMagnitudeAt(end);
        }
        framed += FrameHolds(mark);
    }
    if (4 * framed >= 3 * count) {
        lastStart_ = start;
        moved = std::abs(period / nominal - 1) > PeriodMoved;
        periodCount_ += count;
    } else {
        period_ = nominal;
        lastStart_ = fit(nominal, nominal, 1, coarse - wide, coarse + wide).first;
    }
    followed_ = count;
    UpdateOffsets();
    return moved;
}

BitClock::Placement BitClock::Place(std::int64_t coarse, bool afterIdle, int run) {
    Placement placed;
    const double predicted = lastStart_ + Bits * period_;
    placed.Follows = std::abs(predicted - static_cast<double>(coarse)) < (afterIdle ? 0.5 : 1.0) * period_;
    if (placed.Follows) {
        const double seen = Refine(predicted - PredictedSpan * period_, predicted + PredictedSpan * period_);
        const double error = seen - predicted;
        // The first characters after a resync each weigh as much as all
        // before them, until the loop's own gain is reached; the period
        // follows in a loop of second order, critically damped.
        const double gain = std::max(loopGain_, 1.0 / (followed_ + 2));
        ++followed_;
        placed.Start = predicted + gain * error;
        period_ = std::clamp(period_ + gain * gain / 4 * error / Bits, SamplesPerBit / (1 + ClockLimit),
                             SamplesPerBit / (1 - ClockLimit));
        UpdateOffsets();
    } else if (run + 1 >= AcquireRun) {
        placed.PeriodMoved = Acquire(static_cast<double>(coarse), run);
        placed.Start = lastStart_;
    } else {
        const double c = static_cast<double>(coarse);
        placed.Start = Refine(c - 0.5 * period_, c + 0.5 * period_);
        followed_ = 0;
    }
    lastStart_ = placed.Start;
    return placed;
}

}  // namespace orbilog::modem::detail
