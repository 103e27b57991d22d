#include "CarrierNotch.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orbilog::modem::detail {
namespace {

constexpr double Pi = std::numbers::pi;
constexpr double LowestHz = 300, HighestHz = 3400;
// Blocks held back, so that a block is filtered with what the blocks after
// it show too: a carrier is notched from the start of the audio.
constexpr std::size_t Lookahead = 3;
// The spectrum is a running mean over about this many blocks.
constexpr int AveragedBlocks = 8;
// A carrier's bin holds this many times the power of the bins four away on
// either side (a Hann window leaves a pure tone 31 dB down there), and is
// the largest of the bins two either side.
constexpr double PeakRatio = 10;
constexpr int Skirt = 4;
// And it holds at least this share of the power from 300 to 3400 Hz: a
// carrier about 6 dB below the signal or stronger (a pure tone leaves about
// 0.7 of its power in its bin). The beacon's characters, much alike, keep
// lines of their own at multiples of the character rate (1200 / 11 Hz),
// but each with a few hundredths of the power at most.
constexpr double LeastShare = 0.1;
// The beacon's two lines: the lower within these Hz, the upper at twice its
// frequency within this many Hz.
constexpr double LowLineFrom = 1100, LowLineTo = 1300;
constexpr double LineRatioSlack = 8;
// How far a tone may lie from its nominal frequency: a beacon's clock error, and room.
constexpr double ToneSpread = 0.05;
// At most this many carriers are notched, the strongest.
constexpr std::size_t MostCarriers = 6;
// The notch's pole radius: about 15 Hz wide at the working rate.
constexpr double PoleRadius = 0.995;
// A carrier found again within this many Hz keeps its filter's state.
constexpr double SameCarrierHz = 2;

void Fft(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t length = 2; length <= n; length <<= 1) {
        const std::complex<double> turn = std::polar(1.0, -2 * Pi / static_cast<double>(length));
        for (std::size_t i = 0; i < n; i += length) {
            std::complex<double> w = 1;
            for (std::size_t k = 0; k < length / 2; ++k) {
                const std::complex<double> u = a[i + k], v = a[i + k + length / 2] * w;
                a[i + k] = u + v;
                a[i + k + length / 2] = u - v;
                w *= turn;
            }
        }
    }
}

}  // namespace

CarrierNotch::CarrierNotch(double rate, Sink sink) : rate_(rate), sink_(std::move(sink)) {
    window_.resize(Block);
    for (std::size_t i = 0; i < Block; ++i)
        window_[i] = static_cast<float>(0.5 - 0.5 * std::cos(2 * Pi * static_cast<double>(i) / Block));
    average_.assign(Block / 2 + 1, 0.0);
    fft_.resize(Block);
    filling_.reserve(Block);
}

std::vector<double> CarrierNotch::Carriers() const {
    std::vector<double> hz;
    for (const Notch& n : notches_) hz.push_back(n.Hz);
    return hz;
}

void CarrierNotch::Push(const float* samples, std::size_t count) {
    while (count > 0) {
        const std::size_t n = std::min(count, Block - filling_.size());
        filling_.insert(filling_.end(), samples, samples + n);
        samples += n;
        count -= n;
        if (filling_.size() < Block) break;
        Analyse(filling_.data());
        held_.push_back(std::move(filling_));
        filling_.clear();
        filling_.reserve(Block);
        if (held_.size() > Lookahead) {
            Emit(held_.front());
            held_.erase(held_.begin());
        }
    }
}

void CarrierNotch::Finish() {
    for (std::vector<float>& block : held_) Emit(block);
    held_.clear();
    Emit(filling_);
    filling_.clear();
}

void CarrierNotch::Analyse(const float* block) {
    for (std::size_t i = 0; i < Block; ++i) fft_[i] = static_cast<double>(block[i] * window_[i]);
    Fft(fft_);
    ++blocks_;
    const double weight = 1.0 / std::min(blocks_, AveragedBlocks);
    for (std::size_t k = 0; k < average_.size(); ++k) average_[k] += weight * (std::norm(fft_[k]) - average_[k]);

    // The peaks, at the frequency their bin and its neighbours tell.
    const double binHz = rate_ / Block;
    struct Peak {
        double Hz, Power;
    };
    std::vector<Peak> peaks;
    const auto first = static_cast<std::size_t>(std::ceil(LowestHz / binHz));
    const auto last = std::min(static_cast<std::size_t>(HighestHz / binHz), average_.size() - 1 - Skirt);
    double total = 0;
    for (std::size_t k = first; k <= last; ++k) total += average_[k];
    for (std::size_t k = std::max<std::size_t>(first, Skirt); k <= last; ++k) {
        const double p = average_[k];
        if (!(p > 0) || p < average_[k - 1] || p < average_[k + 1] || p < average_[k - 2] || p < average_[k + 2]) continue;
        if (p < PeakRatio * std::max(average_[k - Skirt], average_[k + Skirt])) continue;
        const double a = std::log(std::max(average_[k - 1], 1e-300)), b = std::log(p),
                     c = std::log(std::max(average_[k + 1], 1e-300));
        const double curve = a - 2 * b + c;
        const double shift = curve < 0 ? std::clamp(0.5 * (a - c) / curve, -0.5, 0.5) : 0.0;
        peaks.push_back({(static_cast<double>(k) + shift) * binHz, p});
    }
    // The beacon's lines: the pair an octave apart (the strongest when
    // several qualify). Without them (tones whose phase jumps at each
    // change, or a line lost under a carrier), whatever is narrow where the
    // tones may lie is taken for the beacon's: its idle mark is a steady tone.
    std::vector<bool> beacon(peaks.size(), false);
    int low = -1, high = -1;
    for (std::size_t i = 0; i < peaks.size(); ++i) {
        if (peaks[i].Hz < LowLineFrom || peaks[i].Hz > LowLineTo) continue;
        for (std::size_t j = 0; j < peaks.size(); ++j) {
            if (std::abs(peaks[j].Hz - 2 * peaks[i].Hz) > LineRatioSlack) continue;
            if (low < 0 || peaks[i].Power + peaks[j].Power > peaks[static_cast<std::size_t>(low)].Power + peaks[static_cast<std::size_t>(high)].Power) {
                low = static_cast<int>(i);
                high = static_cast<int>(j);
            }
        }
    }
    if (low >= 0) {
        beacon[static_cast<std::size_t>(low)] = beacon[static_cast<std::size_t>(high)] = true;
    } else {
        for (std::size_t i = 0; i < peaks.size(); ++i)
            for (const double tone : {1200.0, 2400.0})
                beacon[i] = beacon[i] || std::abs(peaks[i].Hz / tone - 1) <= ToneSpread;
    }
    std::vector<Peak> carriers;
    for (std::size_t i = 0; i < peaks.size(); ++i)
        if (!beacon[i] && peaks[i].Power >= LeastShare * total) carriers.push_back(peaks[i]);
    std::sort(carriers.begin(), carriers.end(), [](const Peak& x, const Peak& y) { return x.Power > y.Power; });
    if (carriers.size() > MostCarriers) carriers.resize(MostCarriers);

    std::vector<Notch> next;
    for (const Peak& carrier : carriers) {
        const auto same = std::find_if(notches_.begin(), notches_.end(),
                                       [&](const Notch& n) { return std::abs(n.Hz - carrier.Hz) <= SameCarrierHz; });
        Notch n = same != notches_.end() ? *same : Notch{};
        n.Hz = carrier.Hz;
        const double c = std::cos(2 * Pi * carrier.Hz / rate_);
        n.B1 = static_cast<float>(-2 * c);
        n.A1 = static_cast<float>(-2 * PoleRadius * c);
        n.A2 = static_cast<float>(PoleRadius * PoleRadius);
        next.push_back(n);
    }
    notches_ = std::move(next);
}

void CarrierNotch::Emit(std::vector<float>& block) {
    if (block.empty()) return;
    for (Notch& n : notches_) {
        for (float& x : block) {
            const float y = x + n.B1 * n.X1 + n.X2 - n.A1 * n.Y1 - n.A2 * n.Y2;
            n.X2 = n.X1;
            n.X1 = x;
            n.Y2 = n.Y1;
            n.Y1 = y;
            x = y;
        }
    }
    sink_(block.data(), block.size());
}

}  // namespace orbilog::modem::detail
