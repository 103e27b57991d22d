#pragma once

// The demodulator's front end: the input brought to the working rate of
// 9600 Hz (eight samples a bit), a band-pass filter, and the two tones'
// correlators: for every working sample, the complex correlation of the last
// bit's time (eight samples) with 2400 Hz and with 1200 Hz. The tones are a
// whole cycle apart over one bit, so the two correlations are orthogonal:
// one tone leaves the other's correlator at zero when a bit is aligned with
// its window. Also the energy below 450 Hz over each bit's window, where the
// beacon's signal has little and an FM receiver's clicks have much.

#include <complex>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "CarrierNotch.h"
#include "ClickBlanker.h"

namespace orbilog::modem::detail {

inline constexpr double WorkingRate = 9600;
inline constexpr int SamplesPerBit = 8;

using Complex = std::complex<float>;

struct FrontEndOptions {
    int ResamplerQuality = 1;  // soxr's recipe: 0 quick, 1 low, 2 medium, 4 high
    bool BandPass = true;
    bool NotchCarriers = true;  // find steady carriers and notch them out
};

class FrontEnd {
public:
    FrontEnd(double inputRate, const FrontEndOptions& options = {});
    ~FrontEnd();
    FrontEnd(const FrontEnd&) = delete;
    FrontEnd& operator=(const FrontEnd&) = delete;

    // Takes input samples at the input rate.
    void Push(const float* samples, std::size_t count);
    // The end of the input: what the resampler still holds comes out.
    void Finish();

    // Working samples produced so far; sample n is valid from Produced() -
    // History up to Produced() - 1.
    std::int64_t Produced() const { return produced_; }
    static constexpr std::int64_t History = 1 << 15;

    // The band-pass filter's taps, odd: it delays the audio by half its
    // length less a half, in working samples; the click blanker by its lag.
    static constexpr int BandPassLength = 33;
    static constexpr int Delay = BandPassLength / 2 + ClickBlanker::Lag;

    // The correlations whose window ends just after working sample n - 1,
    // that is, covering samples n - 8 .. n - 1; and the same at a fractional
    // window end, interpolated linearly.
    Complex High(std::int64_t n) const { return high_[static_cast<std::size_t>(n) & Mask]; }
    Complex Low(std::int64_t n) const { return low_[static_cast<std::size_t>(n) & Mask]; }
    Complex HighAt(double end) const;
    Complex LowAt(double end) const;
    // Their magnitudes, kept beside them, and interpolated linearly.
    float HighMagnitude(std::int64_t n) const { return highMagnitude_[static_cast<std::size_t>(n) & Mask]; }
    float LowMagnitude(std::int64_t n) const { return lowMagnitude_[static_cast<std::size_t>(n) & Mask]; }
    float HighMagnitudeAt(double end) const { return Interpolate(highMagnitude_, end); }
    float LowMagnitudeAt(double end) const { return Interpolate(lowMagnitude_, end); }
    // Energy below 450 Hz over the window ending at n.
    float Rumble(std::int64_t n) const { return rumble_[static_cast<std::size_t>(n) & Mask]; }

private:
    static constexpr std::size_t Mask = History - 1;
    static float Interpolate(const std::vector<float>& values, double end);
    void Work(const float* samples, std::size_t count);
    void Correlate(const float* samples, std::size_t count);
    void Filter(const float* samples, std::size_t count);

    struct Resampler;
    std::unique_ptr<Resampler> resampler_;
    FrontEndOptions options_;
    std::vector<float> bandPass_, lowPass_;
    std::vector<float> delay_;  // the working samples the filters need, twice over
    std::size_t delayAt_ = 0;
    std::vector<float> filtered_;  // the last bit's band-passed samples, twice over
    std::vector<float> lowBand_;
    std::vector<Complex> high_, low_;
    std::vector<float> highMagnitude_, lowMagnitude_;
    std::vector<float> rumble_;
    std::int64_t produced_ = 0;
    std::vector<float> scratch_;
    std::vector<float> blanked_;
    CarrierNotch notch_;
    ClickBlanker blanker_;
};

}  // namespace orbilog::modem::detail
