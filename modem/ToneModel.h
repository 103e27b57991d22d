#pragma once

// What the receiver knows of each tone, learnt from the characters decided:
// its level on its own bits and its noise on the other's, its phase where
// the tones keep it, and what a click adds to its noise. From that, each
// bit's log-likelihood ratio: partially coherent, as far as the learnt phase
// foretells the next bit's, and scaled so that the ratios foretell as many
// parity failures as the characters show. And the search's quick ratio at
// every working sample, from the magnitudes alone.

#include <complex>
#include <cstdint>

#include "CharacterFrame.h"
#include "Tones.h"

namespace orbilog::modem::detail {

struct ToneOptions {
    bool Coherent = true;      // track each tone's phase when the tones keep it
    bool RumbleNoise = false;  // the energy below 450 Hz raises a bit's noise (measured: no gain)
};

class ToneModel {
public:
    ToneModel(const Tones& tones, const ToneOptions& options);

    // Whether enough bits were learnt for the ratios to stand on the tones' levels.
    bool Learnt() const;
    // The quick ratio of the bit window ending at working sample end.
    float QuickLlr(std::int64_t end);
    // The bits' ratios of the character starting at start.
    void Measure(double start, double period, SoftCharacter& c);
    // Learns the tones from a character that is framed and keeps parity.
    void Learn(const SoftCharacter& c, double period);
    // Scales the character's ratios to the parity failures seen.
    void Calibrate(SoftCharacter& c);
    // After a gap the tones' phases are unknown.
    void ForgetPhase();

private:
    struct ToneStats {
        double On = 0, Off = 0;  // mean |z|^2 of the tone's correlator on its own bits and on the other's
        double Hz = 0;           // the tone, as the local oscillator has it
        // The mean of the correlation on the tone's own bits, turned back by
        // the phase that the clock error makes it run (Turn at TurnAt), and
        // how many bits it holds since it was last cleared.
        std::complex<double> Phasor{};
        int Bits = 0;
        // How well the phasor foretells the phase of the tone's next bit: the
        // mean cosine of the angle between them (1 when the tones keep their
        // phase, 0 when it wanders).
        double Consistency = 0;
        double Turn = 0, TurnAt = 0;
    };
    struct QuickTerms {
        float Gain = 0, Slope = 1, Offset = 0;
    };

    std::complex<double> Unturned(const ToneStats& tone, Complex z, double end, double period) const;
    double ToneTerm(const ToneStats& tone, std::complex<double> z, double click) const;
    float BitLlr(Complex mark, Complex space, double end, double period);
    float Bootstrap(float mark, float space) const;
    double RumbleExcess(double end) const;
    double ClickNoise(double end) const;
    double NoiseOf(const ToneStats& tone) const;
    double ClickWeight(double energy) const;
    double LearningRate() const;

    const Tones& tones_;
    ToneOptions options_;
    int learned_ = 0;  // bits learnt from
    ToneStats mark_, space_;
    QuickTerms quickMark_, quickSpace_;
    float quietEnergy_ = 0;
    double rumbleMean_ = 0;  // the usual energy below 450 Hz in a bit's window
    double clickCross_ = 0, clickSquare_ = 0, clickGain_ = 0;
    double scale_ = 1;   // of the ratios, from the parity failures
    double level_ = 0;   // recent mean of both tones' energy, before anything was learnt
};

}  // namespace orbilog::modem::detail
