#pragma once

// Steady carriers (a heterodyne, a birdie, a receiver's own spurs) found and
// notched out of the working samples, anywhere from 300 to 3400 Hz, next to
// the beacon's tones too. The spectrum is averaged over blocks of the
// working samples; a carrier is a bin far above its neighbours four bins
// away, where the beacon's spectrum holds nothing so narrow but its two
// lines (phase-continuous FSK of two tones an octave apart keeps a line at
// each, in the ratio 2:1 whatever the clock error), which are left alone.
// Each block is filtered with the carriers found in it and in the blocks
// around it: the samples come out a few blocks late.

#include <complex>
#include <cstddef>
#include <functional>
#include <vector>

namespace orbilog::modem::detail {

class CarrierNotch {
public:
    using Sink = std::function<void(const float* samples, std::size_t count)>;

    CarrierNotch(double rate, Sink sink);

    void Push(const float* samples, std::size_t count);
    // The end of the samples: what is held goes out.
    void Finish();

    // The carriers notched now, in Hz.
    std::vector<double> Carriers() const;

    static constexpr std::size_t Block = 2048;

private:
    struct Notch {
        double Hz = 0;
        float B1 = 0, A1 = 0, A2 = 0;
        float X1 = 0, X2 = 0, Y1 = 0, Y2 = 0;
    };
    void Analyse(const float* block);
    void Emit(std::vector<float>& block);

    double rate_;
    Sink sink_;
    std::vector<float> window_;
    std::vector<double> average_;  // power per bin
    std::vector<std::complex<double>> fft_;
    int blocks_ = 0;
    std::vector<float> filling_;             // the block being filled
    std::vector<std::vector<float>> held_;   // whole blocks waiting to go out
    std::vector<Notch> notches_;
};

}  // namespace orbilog::modem::detail
