#pragma once

// Characters from the tone correlations of one polarity.
//
// Where characters start is decided by a Viterbi search over the working
// samples with a fixed decision lag: at every sample either idle mark goes
// on, or a character of 11 bits starts there, right where the one before it
// ended or after idle. A character scores how much better its bits explain
// the correlations than idle mark would; beginning after idle, or stopping
// to idle, costs a penalty. A lone damaged character therefore does not
// break the chain of characters that follow each other, and a grid offset
// by whole bits (which frames a run of digits just as well, parity and all)
// loses against the true one at the first character that is not a digit.
//
// The start of each decided character is then refined to a fraction of a
// sample by its bits' edges, smoothed from character to character; the bit
// rate is tracked from the spacing of characters that follow each other;
// each tone's amplitude and noise are learnt from the decided bits, and each
// tone's phase is tracked where the tones keep it, for coherent detection.

#include <array>
#include <cstdint>
#include <vector>

#include "FrontEnd.h"

namespace orbilog::modem::detail {

// One received character, 11 bits: start, seven data bits (least significant
// first), even parity, two stops.
struct SoftCharacter {
    double Start = 0;      // working samples: where its start bit begins
    double BitPeriod = 8;  // working samples
    // Per bit, the log-likelihood ratio of 1 (mark) against 0 (space).
    std::array<float, 11> Llr{};
    unsigned char Value = 0;  // the most likely seven bits that keep even parity
    bool Resync = false;      // it did not start where the character before it ended
};

struct SyncOptions {
    bool Swapped = false;     // mark on 1200 Hz
    double LoopGain = 0.25;   // of the start time, from where the last character foretold it to where it was seen
    bool Coherent = true;     // track each tone's phase when the tones keep it
    bool RumbleNoise = false;  // the energy below 450 Hz raises a bit's noise (measured: no gain)
    double IdleAfterCharacter = 1e-3;  // chance that idle follows a character
    double StartFromIdle = 1e-4;       // chance per working sample that a character starts out of idle
};

class CharacterSync {
public:
    CharacterSync(const FrontEnd& frontEnd, const SyncOptions& options);

    // Decodes every character the search has decided on; at the end of the
    // input (final), every character of the best path.
    void Run(std::vector<SoftCharacter>& out, bool final);

    // The bit period now estimated, in working samples.
    double BitPeriod() const { return period_; }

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
    std::complex<double> Unturned(ToneStats& tone, Complex z, double end);
    double ToneTerm(const ToneStats& tone, std::complex<double> z, double click) const;
    double RumbleExcess(double end) const;
    double ClickNoise(double end) const;
    double NoiseOf(const ToneStats& tone) const;

    Complex Mark(double end) const;
    Complex Space(double end) const;
    float QuickLlr(std::int64_t end);
    void Search(std::int64_t upTo);
    void Decide(std::int64_t before, std::vector<SoftCharacter>& out);
    void Emit(std::int64_t start, bool afterIdle, int run, std::vector<SoftCharacter>& out);
    void Acquire(double coarse, int run);
    double Edge(double start) const;
    double Refine(double from, double to) const;
    void Measure(double start, SoftCharacter& c);
    float BitLlr(Complex mark, Complex space, double end);
    void Learn(const SoftCharacter& c);
    void Calibrate(SoftCharacter& c);
    void UpdateOffsets();

    struct QuickTerms {
        float Gain = 0, Slope = 1, Offset = 0;
    };

    const FrontEnd& fe_;
    SyncOptions options_;
    double period_ = SamplesPerBit;
    std::array<int, 11> offsets_{};  // window ends of a character's bits from its start, rounded
    int shortLength_ = 88, longLength_ = 89;  // a character's length in whole samples, either way

    // The search, per working sample n (ring buffers of FrontEnd::History).
    static constexpr std::int64_t Ring = FrontEnd::History;
    std::vector<float> llr_;      // quick ratio of the window ending at n
    std::vector<float> energy_;   // both tones' energy in that window
    std::vector<double> start_;   // best score of a path with a character starting at n
    std::vector<double> idle_;    // best score of a path idle at n
    // How the best path came there: 0 from idle just before, else from a
    // character of that many samples that ended there.
    std::vector<std::uint8_t> startFrom_, idleFrom_;
    std::int64_t searched_ = 0;   // samples n < searched_ have their scores
    std::int64_t checkpoint_ = 512;  // where the search decides next
    std::int64_t quick_ = 0;      // samples n < quick_ have their quick ratio
    std::int64_t emittedUpTo_ = -1;  // starts at or before this were decided
    std::int64_t lastCoarse_ = -1000000;  // the search's start of the last character given out
    double lastStart_ = -1e18;    // refined start of the last character given out
    int periodCount_ = 0;
    int followed_ = 0;  // characters since the last resync
    bool research_ = false;  // the period or the ratios changed under the search's feet
    bool quickLearnt_ = false;
    bool restart_ = false;   // learnt with all the audio still at hand: search it all again
    std::vector<SoftCharacter> held_;  // characters found before the levels were learnt
    std::vector<SoftCharacter>* out_ = nullptr;
    int learned_ = 0;
    ToneStats mark_, space_;
    QuickTerms quickMark_, quickSpace_;
    float quietEnergy_ = 0;
    double rumbleMean_ = 0;  // the usual energy below 450 Hz in a bit's window
    double clickCross_ = 0, clickSquare_ = 0, clickGain_ = 0;
    double scale_ = 1;   // of the ratios, from the parity failures
    double level_ = 0;   // recent mean of both tones' energy, before anything was learnt
};

}  // namespace orbilog::modem::detail
