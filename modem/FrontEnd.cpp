/*
 * Input audio is brought to the working rate by a resampler when the rates differ, optionally
 * passed through the carriers' notches, cleared of clicks, and then filtered sample by sample. For
 * every working sample, Filter band-passes it and correlates the last bit's worth of samples with
 * a local oscillator at each tone. It also sums the energy of a low-passed rumble branch over
 * those samples. The complex correlations, their magnitudes and the rumble energy are filed in
 * ring buffers of History entries indexed by sample number. Data flows Push, Work, the notch when
 * wanted, Correlate and Filter; Finish drains the resampler, the notch and the blanker in that
 * order. HighAt, LowAt and Interpolate read between entries linearly.
 */
#include "FrontEnd.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "Resampler.h"

namespace orbilog::modem::detail {
namespace {

constexpr double Pi = std::numbers::pi;

// A windowed-sinc band-pass (Hamming window) from low to high Hz at the working rate.
std::vector<float> BandPassTaps(double low, double high, int taps) {
    std::vector<float> h(static_cast<std::size_t>(taps));
    const int mid = taps / 2;
    const double a = low / WorkingRate, b = high / WorkingRate;
    for (int i = 0; i < taps; ++i) {
        const double k = i - mid;
        // The difference of two ideal low-pass sincs, with the limit 2(b - a) at the centre tap.
        const double ideal = k == 0 ? 2 * (b - a) : (std::sin(2 * Pi * b * k) - std::sin(2 * Pi * a * k)) / (Pi * k);
        const double window = 0.54 - 0.46 * std::cos(2 * Pi * i / (taps - 1));
        h[static_cast<std::size_t>(i)] = static_cast<float>(ideal * window);
    }
    // Unit gain at 1800 Hz, between the tones.
    double re = 0, im = 0;
    // Correlating the taps with an 1800 Hz complex exponential gives the filter's response there;
    // dividing by its magnitude sets that gain to one.
    for (int i = 0; i < taps; ++i) {
        re += h[static_cast<std::size_t>(i)] * std::cos(2 * Pi * 1800 / WorkingRate * i);
        im += h[static_cast<std::size_t>(i)] * std::sin(2 * Pi * 1800 / WorkingRate * i);
    }
    const double gain = std::hypot(re, im);
    for (float& v : h) v = static_cast<float>(v / gain);
    return h;
}

// The rumble branch: a Butterworth low-pass of fourth order at 450 Hz, as
// two biquads, after the band-pass's delay so that both line up.
struct Biquad {
    float b0, b1, b2, a1, a2;
    float z1 = 0, z2 = 0;
    // Transposed direct form II; a1 and a2 are already divided by a0.
    float Step(float x) {
        const float y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// A standard low-pass biquad section; the Q values 0.5412 and 1.3066 are the two sections of a
// fourth-order Butterworth.
Biquad LowPassSection(double hz, double q) {
    const double w = 2 * Pi * hz / WorkingRate;
    const double alpha = std::sin(w) / (2 * q);
    const double c = std::cos(w);
    const double a0 = 1 + alpha;
    return {static_cast<float>((1 - c) / 2 / a0), static_cast<float>((1 - c) / a0), static_cast<float>((1 - c) / 2 / a0),
            static_cast<float>(-2 * c / a0), static_cast<float>((1 - alpha) / a0)};
}

}  // namespace

struct FrontEnd::Resampler {
    // Null when the input already runs at the working rate.
    std::unique_ptr<detail::Resampler> soxr;
    Biquad rumble1 = LowPassSection(450, 0.5412), rumble2 = LowPassSection(450, 1.3066);
};

FrontEnd::FrontEnd(double inputRate, const FrontEndOptions& options)
    : resampler_(std::make_unique<Resampler>()),
      options_(options),
      notch_(WorkingRate, [this](const float* samples, std::size_t count) { Correlate(samples, count); }) {
    if (inputRate != WorkingRate) {
        std::string error;
        resampler_->soxr = MakeResampler(inputRate, WorkingRate, options.ResamplerQuality, error);
        if (!resampler_->soxr) throw std::runtime_error(error);
    }
    bandPass_ = BandPassTaps(300, 3600, BandPassLength);
    // The delay line and the per-bit buffers are twice their length, so their last window is
    // always contiguous.
    delay_.assign(2 * BandPassLength, 0.0f);
    filtered_.assign(2 * SamplesPerBit, 0.0f);
    lowBand_.assign(2 * SamplesPerBit, 0.0f);
    high_.assign(History, Complex{});
    low_.assign(History, Complex{});
    highMagnitude_.assign(History, 0.0f);
    lowMagnitude_.assign(History, 0.0f);
    rumble_.assign(History, 0.0f);
}

FrontEnd::~FrontEnd() = default;

void FrontEnd::Push(const float* samples, std::size_t count) {
    if (!resampler_->soxr) {
        Work(samples, count);
        return;
    }
    // Input goes in blocks of 4096, with 64 samples of spare room in scratch_. If the resampler
    // neither takes nor makes anything, the loop stops instead of spinning, and the rest of the
    // input is dropped.
    constexpr std::size_t Block = 4096;
    while (count > 0) {
        const std::size_t in = std::min(count, Block);
        scratch_.resize(in + 64);
        std::size_t used = 0, made = 0;
        resampler_->soxr->Process(samples, in, used, scratch_.data(), scratch_.size(), made);
        Work(scratch_.data(), made);
        samples += used;
        count -= used;
        if (used == 0 && made == 0) break;
    }
}

void FrontEnd::Finish() {
    if (resampler_->soxr) {
        scratch_.resize(4096);
        // The resampler is drained with empty input until it produces nothing; then the notch's
        // tail, and last the blanker's held samples, so that each stage's tail passes through the
        // next.
        for (;;) {
            std::size_t used = 0, made = 0;
            resampler_->soxr->Process(nullptr, 0, used, scratch_.data(), scratch_.size(), made);
            if (made == 0) break;
            Work(scratch_.data(), made);
        }
    }
    if (options_.NotchCarriers) notch_.Finish();
    blanked_.clear();
    blanker_.Finish(blanked_);
    Filter(blanked_.data(), blanked_.size());
}

// The working samples, through the carriers' notches when they are wanted.
void FrontEnd::Work(const float* samples, std::size_t count) {
    if (options_.NotchCarriers) notch_.Push(samples, count);
    else Correlate(samples, count);
}

// The working samples, their clicks blanked.
void FrontEnd::Correlate(const float* samples, std::size_t count) {
    blanked_.clear();
    blanker_.Process(samples, count, blanked_);
    Filter(blanked_.data(), blanked_.size());
}

void FrontEnd::Filter(const float* samples, std::size_t count) {
    // Local oscillators, by the absolute working sample modulo eight: 2400 Hz
    // turns a quarter cycle per sample, 1200 Hz an eighth.
    static constexpr float C = 0.70710678f;
    static constexpr float HighRe[8] = {1, 0, -1, 0, 1, 0, -1, 0};
    static constexpr float HighIm[8] = {0, -1, 0, 1, 0, -1, 0, 1};
    static constexpr float LowRe[8] = {1, C, 0, -C, -1, -C, 0, C};
    static constexpr float LowIm[8] = {0, -C, -1, -C, 0, C, 1, C};
    const std::size_t taps = bandPass_.size();
    for (std::size_t i = 0; i < count; ++i) {
        const float x = samples[i];
        // The delay line is kept twice over, so that the last taps samples
        // always lie in one piece.
        delay_[delayAt_] = x;
        delay_[delayAt_ + taps] = x;
        // After the advance delayAt_ points at the oldest sample: with 4 taps, after writing slot
        // 3 it becomes 0 and the window is delay_[0..3].
        delayAt_ = delayAt_ + 1 == taps ? 0 : delayAt_ + 1;
        const float* window = &delay_[delayAt_];  // oldest first
        float y;
        if (options_.BandPass) {
            y = 0;
            for (std::size_t k = 0; k < taps; ++k) y += bandPass_[k] * window[k];
        } else {
            // Without the band-pass the centre tap is taken, so the output keeps the filter's
            // delay.
            y = window[taps / 2];
        }
        const float centre = window[taps / 2];
        // The rumble branch takes the same centre sample, so it lines up with the band-passed
        // output.
        const float l = resampler_->rumble2.Step(resampler_->rumble1.Step(centre));

        const auto slot = static_cast<std::size_t>(produced_ % SamplesPerBit);
        filtered_[slot] = y;
        filtered_[slot + SamplesPerBit] = y;
        lowBand_[slot] = l * l;
        lowBand_[slot + SamplesPerBit] = l * l;
        // The last eight samples, oldest first, are filtered_[slot + 1 .. slot + 8],
        // sample produced_ - 7 + k at k; its oscillator phase is (produced_ - 7 + k) mod 8.
        const float* last = &filtered_[slot + 1];
        // With eight samples per bit, (produced_ + 1) mod 8 equals (produced_ - 7) mod 8, the
        // phase of the oldest sample in last.
        const auto phase0 = static_cast<std::size_t>((produced_ + 1) % SamplesPerBit);
        float hr = 0, hi = 0, lr = 0, li = 0, energy = 0;
        for (std::size_t k = 0; k < SamplesPerBit; ++k) {
            const std::size_t p = (phase0 + k) & 7u;
            hr += last[k] * HighRe[p];
            hi += last[k] * HighIm[p];
            lr += last[k] * LowRe[p];
            li += last[k] * LowIm[p];
            energy += lowBand_[slot + 1 + k];
        }
        // The window ending at sample produced_ is filed one past it, under the end of the window.
        const std::size_t at = static_cast<std::size_t>(produced_ + 1) & Mask;
        high_[at] = Complex(hr, hi);
        low_[at] = Complex(lr, li);
        highMagnitude_[at] = std::sqrt(hr * hr + hi * hi);
        lowMagnitude_[at] = std::sqrt(lr * lr + li * li);
        rumble_[at] = energy;
        ++produced_;
    }
}

float FrontEnd::Interpolate(const std::vector<float>& values, double end) {
    const double f = std::floor(end);
    const auto n = static_cast<std::size_t>(static_cast<std::int64_t>(f));
    const auto w = static_cast<float>(end - f);
    return values[n & Mask] * (1 - w) + values[(n + 1) & Mask] * w;
}

// The same interpolation for the complex correlations, read through High(n) and High(n + 1).
Complex FrontEnd::HighAt(double end) const {
    const double f = std::floor(end);
    const auto n = static_cast<std::int64_t>(f);
    const auto w = static_cast<float>(end - f);
    return High(n) * (1 - w) + High(n + 1) * w;
}

Complex FrontEnd::LowAt(double end) const {
    const double f = std::floor(end);
    const auto n = static_cast<std::int64_t>(f);
    const auto w = static_cast<float>(end - f);
    return Low(n) * (1 - w) + Low(n + 1) * w;
}

}  // namespace orbilog::modem::detail
