#include "ClickBlanker.h"

#include <algorithm>

namespace orbilog::modem::detail {
namespace {

// A loud run starts where a sample exceeds this many times the recent RMS
// (the beacon's tones peak at 1.4 times it, and white noise at Eb/N0 6 dB
// passes it about once in 40,000 samples), and goes on while its samples
// exceed the second.
constexpr double StartRatio = 4;
constexpr double GoOnRatio = 2;
// The recent level: a running mean over about this many samples, learnt
// before anything is blanked.
constexpr double LevelSamples = 1024;
constexpr long Warmup = 256;
// Below this level (-80 dB full scale) the input is silent: the level is
// learnt afresh when the signal comes.
constexpr double SilentPower = 1e-8;

}  // namespace

// The loud run ended: blanked if it was short enough for a click, else
// kept, and the level taken from it.
void ClickBlanker::Judge(bool click) {
    if (run_ == 0) return;
    if (click) {
        std::fill(held_.end() - static_cast<std::ptrdiff_t>(run_), held_.end(), 0.0f);
    } else {
        power_ = runPower_ / static_cast<double>(run_);
    }
    run_ = 0;
    runPower_ = 0;
}

void ClickBlanker::Process(const float* samples, std::size_t count, std::vector<float>& out) {
    for (std::size_t i = 0; i < count; ++i) {
        const double x = samples[i];
        const double square = x * x;
        if (power_ <= SilentPower && run_ == 0) seen_ = 0;
        const double ratio = run_ > 0 ? GoOnRatio : StartRatio;
        const bool loud = seen_ >= Warmup && square > ratio * ratio * power_;
        if (!loud) Judge(true);
        held_.push_back(samples[i]);
        if (loud) {
            ++run_;
            runPower_ += square;
            if (run_ > static_cast<std::size_t>(ClickSamples)) Judge(false);
        } else {
            ++seen_;
            power_ += (square - power_) / std::min<double>(static_cast<double>(seen_), LevelSamples);
        }
        if (held_.size() > static_cast<std::size_t>(Lag)) {
            out.push_back(held_.front());
            held_.pop_front();
        }
    }
}

void ClickBlanker::Finish(std::vector<float>& out) {
    Judge(true);
    out.insert(out.end(), held_.begin(), held_.end());
    held_.clear();
}

}  // namespace orbilog::modem::detail
