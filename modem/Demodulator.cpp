/*
 * Audio is pushed through one shared front end in chunks, and after each chunk Turn runs one or
 * two character chains over it: one chain per polarity, each a CharacterSync feeding a
 * LineDecoder. Turn keeps a running share of each chain's characters whose framing and parity
 * hold, and Choose keeps one polarity once its share clearly leads; from then on only that chain
 * runs. Deliver hands the kept chain's text to the line sink as whole lines, or gathers it for
 * TakeText. Until a polarity is kept, each chain's characters for the character sink are held in
 * its Early list and replayed once it wins.
 */
#include "modem/Demodulator.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "CharacterFrame.h"
#include "CharacterSync.h"
#include "FrontEnd.h"
#include "LineDecoder.h"

namespace orbilog::modem {
namespace {

// Working samples between two turns of the character chains: well within the
// front end's history.
constexpr double TurnSamples = 1024;
// A polarity is kept once this many characters of both were received and
// its share of characters whose framing and parity hold leads by this much.
constexpr std::uint64_t PolarityCharacters = 24;
// Shares lie in [0, 1], so 0.9 against 0.6 leads by 0.3 and is enough.
constexpr double PolarityLead = 0.25;
// The count the leader must reach when its line decoder has found no header yet.
constexpr std::uint64_t PolaritySure = 150;
// The share is a running mean over about this many characters.
constexpr std::uint64_t ShareCharacters = 64;

}  // namespace

struct Demodulator::Impl {
    struct Chain {
        Chain(const detail::FrontEnd& fe, const detail::SyncOptions& sync, const detail::LineOptions& lines)
            : Sync(fe, sync), Lines(lines), Swapped(sync.Swapped) {}
        detail::CharacterSync Sync;
        detail::LineDecoder Lines;
        bool Swapped;
        std::vector<detail::SoftCharacter> Received;
        std::vector<DemodCharacter> Early;  // for the character sink, while no polarity is kept
        double Share = 0;  // recent share of characters with framing and parity in order
        // Every character this chain has received; it bounds the divisor of the running share.
        std::uint64_t Count = 0;
    };

    Impl(double rate, const DemodTuning& tuning)
        : Rate(rate), Fe(rate, detail::FrontEndOptions{tuning.ResamplerQuality, tuning.BandPass, tuning.NotchCarriers}) {
        detail::LineOptions lines;
        lines.FieldPosterior = tuning.FieldPosterior;
        lines.OtherWeight = tuning.OtherWeight;
        lines.Corruption = tuning.Corruption;
        lines.RowStructure = tuning.RowStructure;
        // Polarity 0 builds both chains; 1 or -1 builds only that one, and -1 is the swapped one.
        for (int polarity : {1, -1}) {
            if (tuning.Polarity != 0 && tuning.Polarity != polarity) continue;
            detail::SyncOptions sync;
            sync.Swapped = polarity < 0;
            sync.LoopGain = tuning.LoopGain;
            sync.Tone.Coherent = tuning.Coherent;
            sync.Tone.RumbleNoise = tuning.RumbleNoise;
            Chains.push_back(std::make_unique<Chain>(Fe, sync, lines));
        }
        // With a single chain it is kept from the start, so Choose, which reads Chains[1], never
        // runs.
        if (Chains.size() == 1) Chosen = 0;
        // TurnSamples working samples expressed at the input rate, at least one: an input at twice
        // the working rate gives 2048 input samples per turn.
        Chunk = std::max<std::size_t>(1, static_cast<std::size_t>(TurnSamples * rate / detail::WorkingRate));
    }

    void Turn(bool final) {
        for (std::size_t i = 0; i < Chains.size(); ++i) {
            Chain& chain = *Chains[i];
            chain.Sync.Run(chain.Received, final);
            for (const detail::SoftCharacter& c : chain.Received) {
                const bool good = detail::FrameHolds(c.Llr);
                ++chain.Count;
                // The divisor grows with Count up to 64, so the first 64 characters are averaged
                // exactly; after that a good character moves a share of 0.5 up by 0.5/64 to about
                // 0.508.
                chain.Share += ((good ? 1.0 : 0.0) - chain.Share) /
                               static_cast<double>(std::min<std::uint64_t>(chain.Count, ShareCharacters));
                chain.Lines.Add(c);
                if (CharacterSink) {
                    DemodCharacter out;
                    // The start is moved back by the front end's delay so that Seconds counts from
                    // the start of the input audio.
                    out.Seconds = (c.Start - Delay()) / detail::WorkingRate;
                    out.Value = c.Value;
                    out.BitLlr = c.Llr;
                    // Before a polarity is kept, each one's characters wait.
                    if (Chosen == static_cast<int>(i)) CharacterSink(out);
                    else if (Chosen < 0) chain.Early.push_back(out);
                }
            }
            // Run appends to Received, so it is emptied for the next turn.
            chain.Received.clear();
            if (final) chain.Lines.Finish();
        }
        // Chosen stays below zero only while both chains run.
        if (Chosen < 0) Choose(final);
        Deliver();
    }

    // The working samples by which the front end delays the audio.
    static double Delay() { return detail::FrontEnd::Delay; }

    // Keeps the polarity whose characters are framed and keep parity far
    // more often, once the leader has found a header or received enough
    // characters to tell (noise alone leads neither for long); at the end,
    // the one that gave more. The other one is not run from then on.
    void Choose(bool final) {
        const Chain& a = *Chains[0];
        const Chain& b = *Chains[1];
        const bool enough = a.Count >= PolarityCharacters && b.Count >= PolarityCharacters;
        // On equal shares chain 0, the unswapped polarity, leads.
        const int leader = a.Share >= b.Share ? 0 : 1;
        const Chain& lead = *Chains[static_cast<std::size_t>(leader)];
        if (enough && std::abs(a.Share - b.Share) >= PolarityLead &&
            (lead.Lines.Counts().Headers > 0 || lead.Count >= PolaritySure))
            Chosen = leader;
        else if (final)
            Chosen = a.Lines.Counts().PassingFields + a.Lines.Counts().GoodCharacters >=
                             b.Lines.Counts().PassingFields + b.Lines.Counts().GoodCharacters
                         ? 0
                         : 1;
        if (Chosen < 0) return;
        Deliver();
        // The kept chain's held characters go out after its pending text; the other chain's are
        // dropped with it.
        if (CharacterSink)
            for (const DemodCharacter& c : Chains[static_cast<std::size_t>(Chosen)]->Early) CharacterSink(c);
        // The kept chain is moved to index 0 before the other is destroyed, so Chosen becomes 0 to
        // match.
        if (Chosen == 1) std::swap(Chains[0], Chains[1]);
        Chains.resize(1);
        Chosen = 0;
    }

    // Called by Choose while both chains still exist, so the losing chain's text is cleared there.
    void Deliver() {
        if (Chosen < 0) return;
        for (std::size_t i = 0; i < Chains.size(); ++i) {
            std::string& text = Chains[i]->Lines.Text();
            if (static_cast<int>(i) != Chosen) {
                text.clear();
                continue;
            }
            if (!LineSink) {
                Collected += text;
                text.clear();
                continue;
            }
            // Each line goes out with its newline; a tail without one stays in text for the next
            // turn.
            std::size_t start = 0;
            for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', start)) {
                LineSink(std::string_view(text).substr(start, at + 1 - start));
                start = at + 1;
            }
            // At the end the unterminated tail is flushed as a last line.
            if (Finished && start < text.size()) {
                LineSink(std::string_view(text).substr(start));
                start = text.size();
            }
            text.erase(0, start);
        }
    }

    double Rate;
    detail::FrontEnd Fe;
    std::vector<std::unique_ptr<Chain>> Chains;
    int Chosen = -1;
    std::size_t Chunk;
    std::vector<float> Clean;
    double SumSquares = 0, Peak = 0;
    std::uint64_t Samples = 0;
    bool Finished = false;
    std::string Collected;
    std::function<void(std::string_view)> LineSink;
    std::function<void(const DemodCharacter&)> CharacterSink;
    DemodStatistics Stats;
};

// Written as a negation so that a NaN rate fails too.
Demodulator::Demodulator(double sampleRate, const DemodTuning& tuning) {
    if (!(sampleRate >= LowestSampleRate && sampleRate <= HighestSampleRate))
        throw std::invalid_argument("the sample rate must lie from 8000 to 768000 Hz");
    impl_ = std::make_unique<Impl>(sampleRate, tuning);
}

Demodulator::~Demodulator() = default;

// Ignored after Finish. One turn per chunk keeps the chains within the front end's history even
// when a long span is pushed at once.
void Demodulator::Push(std::span<const float> samples) {
    Impl& d = *impl_;
    if (d.Finished) return;
    while (!samples.empty()) {
        const std::size_t n = std::min(samples.size(), d.Chunk);
        d.Clean.assign(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(n));
        for (float& x : d.Clean) {
            // Non-finite samples are zeroed before they reach the statistics or the front end.
            if (!std::isfinite(x)) x = 0;
            d.SumSquares += static_cast<double>(x) * x;
            d.Peak = std::max(d.Peak, static_cast<double>(std::abs(x)));
        }
        d.Samples += n;
        d.Fe.Push(d.Clean.data(), n);
        d.Turn(false);
        samples = samples.subspan(n);
    }
}

void Demodulator::Finish() {
    Impl& d = *impl_;
    if (d.Finished) return;
    d.Fe.Finish();
    // Set before the final turn so that Deliver flushes the last unterminated line.
    d.Finished = true;
    d.Turn(true);
}

// Swapping empties Collected; it fills only while no line sink is set.
std::string Demodulator::TakeText() {
    std::string text;
    text.swap(impl_->Collected);
    return text;
}

void Demodulator::OnLine(std::function<void(std::string_view line)> sink) { impl_->LineSink = std::move(sink); }

void Demodulator::OnCharacter(std::function<void(const DemodCharacter&)> sink) {
    impl_->CharacterSink = std::move(sink);
}

const DemodStatistics& Demodulator::Statistics() const {
    Impl& d = *impl_;
    DemodStatistics& s = d.Stats;
    s.Seconds = static_cast<double>(d.Samples) / d.Rate;
    if (d.Samples > 0) {
        // The floors keep the logarithm finite for silent input, at -300 dB.
        s.LevelDbfs = 10 * std::log10(std::max(d.SumSquares / static_cast<double>(d.Samples), 1e-30));
        s.PeakDbfs = 20 * std::log10(std::max(d.Peak, 1e-15));
    }
    // Before a polarity is kept, chain 0's figures are reported.
    const int which = d.Chosen >= 0 ? d.Chosen : 0;
    const Impl::Chain& chain = *d.Chains[static_cast<std::size_t>(which)];
    const detail::LineCounts& counts = chain.Lines.Counts();
    s.Characters = counts.Characters;
    s.Headers = counts.Headers;
    s.Rows = counts.Rows;
    s.Fields = counts.Fields;
    s.PassingFields = counts.PassingFields;
    s.Swapped = chain.Swapped;
    // Nominal over estimated period minus one: a period estimated 1% long, 8.08 against 8, gives
    // about -0.0099.
    s.ClockError = detail::SamplesPerBit / chain.Sync.BitPeriod() - 1;
    return s;
}

}  // namespace orbilog::modem
