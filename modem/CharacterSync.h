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
// Each decided character is then placed to a fraction of a sample by the
// bit clock (BitClock.h), and its bits weighed by what is known of the
// tones (ToneModel.h), which learn from it in turn.

#include <cstdint>
#include <vector>

#include "BitClock.h"
#include "CharacterFrame.h"
#include "FrontEnd.h"
#include "ToneModel.h"
#include "Tones.h"

namespace orbilog::modem::detail {

struct SyncOptions {
    bool Swapped = false;     // mark on 1200 Hz
    double LoopGain = 0.25;   // of the start time, from where the last character foretold it to where it was seen
    ToneOptions Tone;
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
    double BitPeriod() const { return clock_.Period(); }

private:
    void Search(std::int64_t upTo);
    void Decide(std::int64_t before, std::vector<SoftCharacter>& out);
    void Emit(std::int64_t start, bool afterIdle, int run, std::vector<SoftCharacter>& out);

    const FrontEnd& fe_;
    SyncOptions options_;
    Tones tones_;
    ToneModel model_;
    BitClock clock_;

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
    std::int64_t checkpoint_;     // where the search decides next
    std::int64_t quick_ = 0;      // samples n < quick_ have their quick ratio
    std::int64_t emittedUpTo_ = -1;  // starts at or before this were decided
    std::int64_t lastCoarse_;     // the search's start of the last character given out
    bool research_ = false;  // the period or the ratios changed under the search's feet
    bool quickLearnt_ = false;
    bool restart_ = false;   // learnt with all the audio still at hand: search it all again
    std::vector<SoftCharacter> held_;  // characters found before the levels were learnt
    std::vector<SoftCharacter>* out_ = nullptr;
};

}  // namespace orbilog::modem::detail
