#include "CharacterSync.h"

#include <algorithm>
#include <cmath>

namespace orbilog::modem::detail {
namespace {

constexpr int Bits = CharacterBits;
// Characters are decided this many working samples behind the search's
// front: by then the paths through them have merged.
constexpr std::int64_t DecisionLag = 40 * Bits * SamplesPerBit;
// The search decides every so many working samples, the first time here.
constexpr std::int64_t DecisionStep = 256;
constexpr std::int64_t FirstDecision = 512;
// A trace back stops this far short of the oldest sample the rings hold.
constexpr std::int64_t TraceMargin = 512;
constexpr double NoPath = -1e300;
// Working samples the front end's filters take to fill.
constexpr std::int64_t Settle = 64;
// The cost of a character a sample shorter or longer than the bit rate makes it.
constexpr double LengthCost = 2;
// A character has sound in each of its bits and in the bit before it: none
// of these windows may hold less than this share of the loudest one's
// energy. Silence (what a sound card gives before and after a pass) is no
// character: else the filters' ringing where a tone starts or stops, which
// a clean recording's ratios take for a sure space, frames one whose other
// bits lie in the silence, where nothing speaks against it. Noise on a
// window that carries a bit hardly ever falls 30 dB below its neighbours.
constexpr float SoundShare = 1e-3f;
// No character was given out yet.
constexpr std::int64_t NoCharacter = -1000000;

}  // namespace

CharacterSync::CharacterSync(const FrontEnd& frontEnd, const SyncOptions& options)
    : fe_(frontEnd),
      options_(options),
      tones_(frontEnd, options.Swapped),
      model_(tones_, options.Tone),
      clock_(tones_, options.LoopGain),
      llr_(static_cast<std::size_t>(Ring)),
      energy_(static_cast<std::size_t>(Ring)),
      start_(static_cast<std::size_t>(Ring), NoPath),
      idle_(static_cast<std::size_t>(Ring), NoPath),
      startFrom_(static_cast<std::size_t>(Ring), 0),
      idleFrom_(static_cast<std::size_t>(Ring), 0),
      checkpoint_(FirstDecision),
      lastCoarse_(NoCharacter) {
    // The search starts idle, once the front end's filters have filled: what
    // comes before is their start, not the signal.
    searched_ = Settle + 1;
    quick_ = Settle + 1;
    idle_[static_cast<std::size_t>(Settle)] = 0;
}

// The Viterbi search up to (not including) working sample upTo.
void CharacterSync::Search(std::int64_t upTo) {
    const double logIdle = std::log(options_.IdleAfterCharacter);
    const double logFollow = std::log1p(-options_.IdleAfterCharacter);
    const double logStart = std::log(options_.StartFromIdle);
    const double logStay = std::log1p(-options_.StartFromIdle);
    const double logValues = std::log(128.0);
    const auto at = [](std::int64_t n) { return static_cast<std::size_t>(n & (Ring - 1)); };
    const std::int64_t produced = fe_.Produced();
    for (; searched_ < upTo; ++searched_) {
        const std::int64_t n = searched_;
        const std::int64_t last = n + clock_.Offset(Bits - 1);
        if (last + 1 > produced) break;
        for (; quick_ <= last; ++quick_) {
            llr_[at(quick_)] = model_.QuickLlr(quick_);
            const float m = fe_.HighMagnitude(quick_), s = fe_.LowMagnitude(quick_);
            energy_[at(quick_)] = m * m + s * s;
        }
        // How much better than idle mark a character starting at n explains
        // its bits: the start bit, and the best data and parity bits
        // (max-log), less the prior of one value in 128. Its stop bits are
        // mark either way.
        double weight = -llr_[at(n + clock_.Offset(StartBit))] - logValues;
        int zeros = 0;
        float weakest = 1e30f;
        for (int k = FirstDataBit; k <= ParityBit; ++k) {
            const float l = llr_[at(n + clock_.Offset(k))];
            if (l < 0) {
                weight -= l;
                ++zeros;
            }
            weakest = std::min(weakest, std::abs(l));
        }
        if (zeros % 2 == 1) weight -= weakest;
        float loudest = energy_[at(n + 1)], quietest = loudest;  // the bit before
        for (const int offset : clock_.Offsets()) {
            loudest = std::max(loudest, energy_[at(n + offset)]);
            quietest = std::min(quietest, energy_[at(n + offset)]);
        }
        if (!(quietest >= SoundShare * loudest) || loudest <= 0) weight = NoPath;

        // The best path whose last character ends at n: a character of the
        // whole samples either side of 11 bits, or one more each way at a
        // small cost, so that the path follows the bits without going idle.
        double ended = NoPath;
        const int shortLength = clock_.ShortLength(), longLength = clock_.LongLength();
        auto endedFrom = static_cast<std::uint8_t>(shortLength);
        for (int length = shortLength - 1; length <= longLength + 1; ++length) {
            if (n - length < 0) continue;
            const double cost = length < shortLength || length > longLength ? LengthCost : 0;
            if (start_[at(n - length)] - cost > ended) {
                ended = start_[at(n - length)] - cost;
                endedFrom = static_cast<std::uint8_t>(length);
            }
        }
        const double fromIdle = n >= 1 ? idle_[at(n - 1)] : NoPath;
        if (ended + logFollow >= fromIdle + logStart) {
            start_[at(n)] = ended + logFollow + weight;
            startFrom_[at(n)] = endedFrom;
        } else {
            start_[at(n)] = fromIdle + logStart + weight;
            startFrom_[at(n)] = 0;
        }
        if (ended + logIdle > fromIdle + logStay) {
            idle_[at(n)] = ended + logIdle;
            idleFrom_[at(n)] = endedFrom;
        } else {
            idle_[at(n)] = fromIdle + logStay;
            idleFrom_[at(n)] = 0;
        }
    }
}

// Traces the best path back from the search's front and gives out the
// characters on it that start before `before` and were not given out yet.
void CharacterSync::Decide(std::int64_t before, std::vector<SoftCharacter>& out) {
    const auto at = [](std::int64_t n) { return static_cast<std::size_t>(n & (Ring - 1)); };
    const std::int64_t front = searched_ - 1;
    if (front <= emittedUpTo_) return;
    // From the best path that is idle at the front: every path compared
    // there has explained the samples up to the front and no further (a
    // character in progress would bring the score of samples past it).
    std::int64_t n = front;
    bool inCharacter = false;
    std::vector<std::pair<std::int64_t, bool>> starts;  // start, after idle
    const std::int64_t horizon = std::max({emittedUpTo_, front - Ring + TraceMargin, Settle});
    while (n > horizon) {
        const std::uint8_t from = inCharacter ? startFrom_[at(n)] : idleFrom_[at(n)];
        if (inCharacter) starts.emplace_back(n, from == 0);
        if (from == 0) {
            --n;
            inCharacter = false;
        } else {
            n -= from;
            inCharacter = true;
        }
    }
    // How many characters follow each one at once on the path.
    std::vector<int> run(starts.size(), 0);
    for (std::size_t i = 1; i < starts.size(); ++i) run[i] = starts[i - 1].second ? 0 : run[i - 1] + 1;
    for (std::size_t i = starts.size(); i-- > 0;) {
        const auto [start, afterIdle] = starts[i];
        // A path that moved by a sample since the last decision must not
        // give a character out twice.
        if (start <= emittedUpTo_ || start >= before || start < lastCoarse_ + clock_.ShortLength() - SamplesPerBit / 2) continue;
        lastCoarse_ = start;
        Emit(start, afterIdle, run[i], out);
        if (restart_) {
            // The tones' levels were learnt for the first time and all the
            // audio so far is still at hand: everything is searched again
            // with the ratios learnt, and what was found before (among it
            // whatever noise came before the signal, as a bootstrap's ratios
            // make characters of it) is dropped.
            restart_ = false;
            held_.clear();
            const std::int64_t reached = searched_;
            std::fill(start_.begin(), start_.end(), NoPath);
            std::fill(idle_.begin(), idle_.end(), NoPath);
            std::fill(startFrom_.begin(), startFrom_.end(), 0);
            std::fill(idleFrom_.begin(), idleFrom_.end(), 0);
            idle_[static_cast<std::size_t>(Settle)] = 0;
            searched_ = quick_ = Settle + 1;
            emittedUpTo_ = -1;
            lastCoarse_ = NoCharacter;
            clock_.Restart();
            Search(reached);
            Decide(before, out);
            return;
        }
        if (research_) {
            // The bit period was found far from what the search assumed for
            // the characters after this one, or the tones' levels were learnt
            // for the first time: it searches them again.
            research_ = false;
            emittedUpTo_ = start;
            const std::int64_t reached = searched_;
            searched_ = start + 1;
            quick_ = start + 1;
            Search(reached);
            Decide(before, out);
            return;
        }
    }
    emittedUpTo_ = std::max(emittedUpTo_, before - 1);
}

void CharacterSync::Emit(std::int64_t coarse, bool afterIdle, int run, std::vector<SoftCharacter>& out) {
    const BitClock::Placement placed = clock_.Place(coarse, afterIdle, run);
    if (placed.PeriodMoved) research_ = true;
    // After a gap the space tone comes back in another phase (a beacon
    // whose oscillator ran on through idle), and after noise neither
    // phase is known: both are learnt afresh.
    if (!placed.Follows) model_.ForgetPhase();
    SoftCharacter ch;
    model_.Measure(placed.Start, clock_.Period(), ch);
    ch.Resync = !placed.Follows;
    model_.Learn(ch, clock_.Period());
    if (!quickLearnt_ && model_.Learnt()) {
        quickLearnt_ = true;
        if (searched_ < Ring - 2 * DecisionLag) {
            restart_ = true;
        } else {
            research_ = true;
            out_->insert(out_->end(), held_.begin(), held_.end());
            held_.clear();
        }
    }
    model_.Calibrate(ch);
    // Until the tones' levels are learnt the characters wait: they may yet
    // be searched again.
    if (!quickLearnt_ || restart_) held_.push_back(ch);
    else out.push_back(ch);
}

void CharacterSync::Run(std::vector<SoftCharacter>& out, bool final) {
    out_ = &out;
    // The search runs as far as every bit of a character starting there is
    // in, and decides at fixed samples: how the audio was cut into blocks
    // changes nothing of what is decided.
    const std::int64_t reach = fe_.Produced() - static_cast<std::int64_t>(std::ceil((Bits + 1) * clock_.Period())) - 2;
    while (checkpoint_ <= reach) {
        Search(checkpoint_);
        Decide(checkpoint_ - DecisionLag, out);
        checkpoint_ += DecisionStep;
    }
    if (final) {
        Search(reach);
        Decide(searched_, out);
        out.insert(out.end(), held_.begin(), held_.end());
        held_.clear();
    }
}

}  // namespace orbilog::modem::detail
