#include "CharacterSync.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "SoftMath.h"

namespace orbilog::modem::detail {
namespace {

constexpr int Bits = 11;
constexpr double PredictedSpan = 0.25;  // bits either side of the foretold start searched for its edge
constexpr double Step = 1.0 / 16;       // bits
// Characters are decided this many working samples behind the search's
// front: by then the paths through them have merged.
constexpr std::int64_t DecisionLag = 40 * Bits * SamplesPerBit;
// The search decides every so many working samples.
constexpr std::int64_t DecisionStep = 256;
constexpr double NoPath = -1e300;
// Working samples the front end's filters take to fill.
constexpr std::int64_t Settle = 64;
// The cost of a character a sample shorter or longer than the bit rate makes it.
constexpr double LengthCost = 2;
constexpr double CalibrationStep = 0.02;
// Matched to the parity failures, the ratios still claim too much in their
// tails, where a field's few wrong bits come together (a tone's phasor gone
// astray, timing off); they are taken at this share. Measured on 8 passes
// of 20 frames: at 1.0 (0.9, 0.8, 0.7, 0.6), 7 (3, 1, 1, 0) fields wrong yet
// passing of 11,129 at 4 dB, 7 (5, 5, 2, 1) at 5 dB, and 11,033 (11,079,
// 11,104, 11,116, 11,112) right at 7.5 dB.
constexpr double TailDiscount = 0.7;
// A resync fits the start and the bit period to this many characters of the run it begins.
constexpr int AcquireCharacters = 16;
// How far the bit rate may be off 1200 baud: a beacon's clock of 3 %, and room.
constexpr double ClockLimit = 0.04;
// Each tone's phase is tracked over about this many of its bits.
constexpr int PhaseBits = 24;
constexpr double NoiseFloor = 1e-3;
// A window whose energy is below this share of the weaker tone's counts as quiet.
constexpr double QuietShare = 0.05;
// Rumble above this many times its usual level counts as a click.
constexpr double RumbleMargin = 6;
// Before anything is learnt, the ratios are scaled to the recent level of
// both tones, but never to less than this correlator energy (full scale 1;
// a tone at -70 dBFS gives about 1e-6): the near silence an MP3 encoder puts
// in front of the sound, or a quiet line before a pass, is not a signal.
constexpr double LevelFloor = 1e-7;
// How quickly the phasor's foretelling is judged: a phase that starts to
// wander loses its weight within about this many bits.
constexpr int ConsistencyBits = 8;
// A character has sound in each of its bits and in the bit before it: none
// of these windows may hold less than this share of the loudest one's
// energy. Silence (what a sound card gives before and after a pass) is no
// character: else the filters' ringing where a tone starts or stops, which
// a clean recording's ratios take for a sure space, frames one whose other
// bits lie in the silence, where nothing speaks against it. Noise on a
// window that carries a bit hardly ever falls 30 dB below its neighbours.
constexpr float SoundShare = 1e-3f;

}  // namespace

CharacterSync::CharacterSync(const FrontEnd& frontEnd, const SyncOptions& options)
    : fe_(frontEnd),
      options_(options),
      llr_(static_cast<std::size_t>(Ring)),
      energy_(static_cast<std::size_t>(Ring)),
      start_(static_cast<std::size_t>(Ring), NoPath),
      idle_(static_cast<std::size_t>(Ring), NoPath),
      startFrom_(static_cast<std::size_t>(Ring), 0),
      idleFrom_(static_cast<std::size_t>(Ring), 0) {
    UpdateOffsets();
    mark_.Hz = options.Swapped ? 1200 : 2400;
    space_.Hz = options.Swapped ? 2400 : 1200;
    // The search starts idle, once the front end's filters have filled: what
    // comes before is their start, not the signal.
    searched_ = Settle + 1;
    quick_ = Settle + 1;
    idle_[static_cast<std::size_t>(Settle)] = 0;
}

void CharacterSync::UpdateOffsets() {
    for (int k = 0; k < Bits; ++k)
        offsets_[static_cast<std::size_t>(k)] = static_cast<int>(std::lround((k + 1) * period_ + 0.5));
    shortLength_ = static_cast<int>(std::floor(Bits * period_));
    longLength_ = shortLength_ + 1;
}

Complex CharacterSync::Mark(double end) const { return options_.Swapped ? fe_.LowAt(end) : fe_.HighAt(end); }
Complex CharacterSync::Space(double end) const { return options_.Swapped ? fe_.HighAt(end) : fe_.LowAt(end); }

float CharacterSync::QuickLlr(std::int64_t end) {
    const float m = options_.Swapped ? fe_.LowMagnitude(end) : fe_.HighMagnitude(end);
    const float s = options_.Swapped ? fe_.HighMagnitude(end) : fe_.LowMagnitude(end);
    if (learned_ < 4 * Bits) {
        // Nothing learnt yet: the difference of the magnitudes against the
        // recent level of both, a few units for a clean bit.
        level_ += 0.01 * (static_cast<double>(m) * m + static_cast<double>(s) * s - level_);
        return static_cast<float>(8 * (m - s) / std::sqrt(level_ + LevelFloor));
    }
    const float llr = quickMark_.Slope * FastLogBesselI0(quickMark_.Gain * m) - quickMark_.Offset -
                      (quickSpace_.Slope * FastLogBesselI0(quickSpace_.Gain * s) - quickSpace_.Offset);
    // A window with far less energy than either tone brings holds neither:
    // silence, or the encoder's noise in front of an MP3's sound. Its ratio,
    // which would pit two hypotheses that both fit it badly, counts for
    // little.
    const float energy = m * m + s * s;
    const float quiet = energy < quietEnergy_ ? energy / quietEnergy_ : 1.0f;
    // A click's noise weakens the evidence about as it adds to the noise.
    const double click = ClickNoise(static_cast<double>(end));
    const double steady = std::min(NoiseOf(mark_), NoiseOf(space_));
    return static_cast<float>(llr * quiet * steady / (steady + click));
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
        const std::int64_t last = n + offsets_[Bits - 1];
        if (last + 1 > produced) break;
        for (; quick_ <= last; ++quick_) {
            llr_[at(quick_)] = QuickLlr(quick_);
            const float m = fe_.HighMagnitude(quick_), s = fe_.LowMagnitude(quick_);
            energy_[at(quick_)] = m * m + s * s;
        }
        // How much better than idle mark a character starting at n explains
        // its bits: the start bit, and the best data and parity bits
        // (max-log), less the prior of one value in 128. Its stop bits are
        // mark either way.
        double weight = -llr_[at(n + offsets_[0])] - logValues;
        int zeros = 0;
        float weakest = 1e30f;
        for (int k = 1; k <= 8; ++k) {
            const float l = llr_[at(n + offsets_[static_cast<std::size_t>(k)])];
            if (l < 0) {
                weight -= l;
                ++zeros;
            }
            weakest = std::min(weakest, std::abs(l));
        }
        if (zeros % 2 == 1) weight -= weakest;
        float loudest = energy_[at(n + 1)], quietest = loudest;  // the bit before
        for (const int offset : offsets_) {
            loudest = std::max(loudest, energy_[at(n + offset)]);
            quietest = std::min(quietest, energy_[at(n + offset)]);
        }
        if (!(quietest >= SoundShare * loudest) || loudest <= 0) weight = NoPath;

        // The best path whose last character ends at n: a character of the
        // whole samples either side of 11 bits, or one more each way at a
        // small cost, so that the path follows the bits without going idle.
        double ended = NoPath;
        auto endedFrom = static_cast<std::uint8_t>(shortLength_);
        for (int length = shortLength_ - 1; length <= longLength_ + 1; ++length) {
            if (n - length < 0) continue;
            const double cost = length < shortLength_ || length > longLength_ ? LengthCost : 0;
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
    const std::int64_t horizon = std::max({emittedUpTo_, front - Ring + 512, Settle});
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
        if (start <= emittedUpTo_ || start >= before || start < lastCoarse_ + shortLength_ - SamplesPerBit / 2) continue;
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
            lastCoarse_ = -1000000;
            lastStart_ = -1e18;
            followed_ = 0;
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

// The timing metric of a character starting there: the sum over its bits of
// | |mark| - |space| |, largest where the windows line up with the bits,
// and the framing, space in the start bit and mark in the stop bits, so that
// windows lined up with the bits a whole bit off score less. The tones are
// not scaled to each other.
double CharacterSync::Edge(double start) const {
    double sum = 0;
    for (int k = 0; k < Bits; ++k) {
        const double end = start + (k + 1) * period_ + 0.5;
        const float m = options_.Swapped ? fe_.LowMagnitudeAt(end) : fe_.HighMagnitudeAt(end);
        const float s = options_.Swapped ? fe_.HighMagnitudeAt(end) : fe_.LowMagnitudeAt(end);
        sum += std::abs(m - s);
        if (k == 0) sum += s - m;
        else if (k >= 9) sum += m - s;
    }
    return sum;
}

double CharacterSync::Refine(double from, double to) const {
    // Only windows the front end has made.
    to = std::min(to, static_cast<double>(fe_.Produced()) - 2 - Bits * period_);
    from = std::min(from, to);
    double best = from, bestMetric = -1;
    for (double t = from; t <= to + 1e-9; t += Step * period_) {
        const double m = Edge(t);
        if (m > bestMetric) {
            bestMetric = m;
            best = t;
        }
    }
    return best;
}

// Where a run of characters that follow each other starts, and the bit
// period: the pair whose bit windows line up best with the edges of the
// first characters of the run together.
void CharacterSync::Acquire(double coarse, int run) {
    const int count = std::min(run + 1, AcquireCharacters);
    const double nominal = period_;
    const auto fit = [&](double low, double high, double periodStep, double from, double to) {
        double bestStart = coarse, bestPeriod = nominal, bestMetric = -1;
        for (double p = low; p <= high + 1e-9; p += periodStep) {
            period_ = p;
            for (double t = from; t <= to + 1e-9; t += Step * p) {
                if (t + (count * Bits + 1) * p + 2 > static_cast<double>(fe_.Produced())) continue;
                double metric = 0;
                for (int i = 0; i < count; ++i) metric += Edge(t + i * Bits * p);
                if (metric > bestMetric) {
                    bestMetric = metric;
                    bestStart = t;
                    bestPeriod = p;
                }
            }
        }
        return std::pair(bestStart, bestPeriod);
    };
    const double wide = 0.5 * nominal;
    if (periodCount_ >= AcquireCharacters) {
        // The period is known and the loop follows it: only where the run starts.
        lastStart_ = fit(nominal, nominal, 1, coarse - wide, coarse + wide).first;
        period_ = nominal;
        followed_ = count;
        UpdateOffsets();
        return;
    }
    // The bit period may move only as far as a beacon's clock can be off:
    // in steps of 0.4 %, then of 0.1 % about the best.
    const double low = SamplesPerBit / (1 + ClockLimit), high = SamplesPerBit / (1 - ClockLimit);
    const auto [roughStart, roughPeriod] = fit(low, high, SamplesPerBit * 0.004, coarse - wide, coarse + wide);
    const auto [start, period] = fit(std::max(low, roughPeriod - SamplesPerBit * 0.004),
                                     std::min(high, roughPeriod + SamplesPerBit * 0.004), SamplesPerBit * 0.001,
                                     roughStart - 2 * Step * roughPeriod, roughStart + 2 * Step * roughPeriod);
    // A fit to noise would take the period anywhere: it is kept only when
    // most of the characters it lines up are framed as characters are.
    period_ = period;
    int framed = 0;
    for (int i = 0; i < count; ++i) {
        const double at = start + i * Bits * period;
        unsigned ones = 0;
        bool bits[Bits];
        for (int k = 0; k < Bits; ++k) {
            const double end = at + (k + 1) * period + 0.5;
            const float m = options_.Swapped ? fe_.LowMagnitudeAt(end) : fe_.HighMagnitudeAt(end);
            const float sp = options_.Swapped ? fe_.HighMagnitudeAt(end) : fe_.LowMagnitudeAt(end);
            bits[k] = m > sp;
            if (k >= 1 && k <= 8) ones += bits[k];
        }
        framed += !bits[0] && bits[9] && bits[10] && ones % 2 == 0;
    }
    if (4 * framed >= 3 * count) {
        lastStart_ = start;
        research_ = std::abs(period / nominal - 1) > 0.002;
        periodCount_ += count;
    } else {
        period_ = nominal;
        lastStart_ = fit(nominal, nominal, 1, coarse - wide, coarse + wide).first;
    }
    followed_ = count;
    UpdateOffsets();
}

void CharacterSync::Emit(std::int64_t coarse, bool afterIdle, int run, std::vector<SoftCharacter>& out) {
    const double predicted = lastStart_ + Bits * period_;
    const bool follows = std::abs(predicted - static_cast<double>(coarse)) < (afterIdle ? 0.5 : 1.0) * period_;
    double start;
    if (follows) {
        const double seen = Refine(predicted - PredictedSpan * period_, predicted + PredictedSpan * period_);
        const double error = seen - predicted;
        // The first characters after a resync each weigh as much as all
        // before them, until the loop's own gain is reached; the period
        // follows in a loop of second order, critically damped.
        const double gain = std::max(options_.LoopGain, 1.0 / (followed_ + 2));
        ++followed_;
        start = predicted + gain * error;
        period_ = std::clamp(period_ + gain * gain / 4 * error / Bits, SamplesPerBit / (1 + ClockLimit),
                             SamplesPerBit / (1 - ClockLimit));
        UpdateOffsets();
    } else if (run + 1 >= 3) {
        Acquire(static_cast<double>(coarse), run);
        start = lastStart_;
    } else {
        const double c = static_cast<double>(coarse);
        start = Refine(c - 0.5 * period_, c + 0.5 * period_);
        followed_ = 0;
    }
    if (!follows) {
        // After a gap the space tone comes back in another phase (a beacon
        // whose oscillator ran on through idle), and after noise neither
        // phase is known: both are learnt afresh.
        for (ToneStats* tone : {&mark_, &space_}) {
            tone->Phasor = {};
            tone->Bits = 0;
            tone->Consistency = 0;
        }
    }
    lastStart_ = start;
    SoftCharacter ch;
    Measure(start, ch);
    ch.Resync = !follows;
    Learn(ch);
    Calibrate(ch);
    // Until the tones' levels are learnt the characters wait: they may yet
    // be searched again.
    if (!quickLearnt_ || restart_) held_.push_back(ch);
    else out.push_back(ch);
}

// A tone's noise, at least a thousandth of the stronger tone's power: the
// leakage that stands for noise in a clean recording is no measure of how
// far a bit can be trusted, and one tone's would make the other's evidence
// count for nothing.
double CharacterSync::NoiseOf(const ToneStats& tone) const {
    return std::max({tone.Off, NoiseFloor * std::max(mark_.On, space_.On), 1e-20});
}

// The correlation at window end `end`, turned back by the phase the tone has
// run through since the last character at the rate the clock error gives it.
std::complex<double> CharacterSync::Unturned(ToneStats& tone, Complex z, double end) {
    const double error = SamplesPerBit / period_ - 1;
    const double turn = tone.Turn + 2 * std::numbers::pi * tone.Hz * error * (end - tone.TurnAt) / WorkingRate;
    return std::complex<double>(z) * std::polar(1.0, -turn);
}

// ln p(z | the tone is on) - ln p(z | it is off), with the tone's phase known
// as far as its phasor tells it: a von Mises prior of concentration kappa
// about the phasor's angle, which the correlation's own evidence 2 a z / s2
// joins. kappa 0 gives the non-coherent ratio, a large one the coherent.
double CharacterSync::ToneTerm(const ToneStats& tone, std::complex<double> z, double click) const {
    const double steady = NoiseOf(tone);
    const double power = std::max(tone.On - steady, 0.01 * tone.On);
    const double noise = steady + click;
    const double amplitude = std::sqrt(power);
    double kappa = 0;
    std::complex<double> direction{};
    if (options_.Coherent && tone.Bits > 0) {
        // The concentration of the angle between the phasor and the tone's
        // phase: from how well the phasor has foretold it (the mean resultant
        // length R of von Mises, kappa about R (2 - R^2) / (1 - R^2)), and at
        // most what averaging Bits samples of a + noise allows, 2 N |P|^2 / s2.
        const double r = std::clamp(tone.Consistency, 0.0, 0.995);
        const double n = std::min<double>(tone.Bits, 2 * PhaseBits);
        kappa = std::min(r * (2 - r * r) / (1 - r * r), 2 * n * std::norm(tone.Phasor) / steady);
        direction = std::polar(kappa, std::arg(tone.Phasor));
    }
    return LogBesselI0(std::abs(2 * amplitude / noise * z + direction)) - LogBesselI0(kappa) - power / noise;
}

float CharacterSync::BitLlr(Complex mark, Complex space, double end) {
    if (learned_ < 4 * Bits) return static_cast<float>(8 * (std::abs(mark) - std::abs(space)) / std::sqrt(level_ + LevelFloor));
    const double click = ClickNoise(end);
    return static_cast<float>(ToneTerm(mark_, Unturned(mark_, mark, end), click) -
                              ToneTerm(space_, Unturned(space_, space, end), click));
}

// The energy below 450 Hz in the window ending there, above twice its usual
// level: an FM receiver's click near threshold, which the beacon's tones do
// not bring.
double CharacterSync::RumbleExcess(double end) const {
    if (!options_.RumbleNoise) return 0;
    const double rumble = fe_.Rumble(static_cast<std::int64_t>(std::lround(end)));
    return std::max(0.0, rumble - RumbleMargin * rumbleMean_);
}

// The noise a click adds to each tone's correlation, learnt as what the
// rumble's excess brings to the energy of the tone that is off.
double CharacterSync::ClickNoise(double end) const { return clickGain_ * RumbleExcess(end); }

void CharacterSync::Measure(double start, SoftCharacter& c) {
    c.Start = start;
    c.BitPeriod = period_;
    for (int k = 0; k < Bits; ++k) {
        const double end = start + (k + 1) * period_ + 0.5;
        c.Llr[static_cast<std::size_t>(k)] = BitLlr(Mark(end), Space(end), end);
    }
    c.Value = MostLikelyValue(c.Llr.data() + 1);
}

// The bits' ratios scaled so that they foretell as many parity failures as
// the characters show: ratios that claim too much are scaled down. The scale
// follows each character by a small step. (Measured against the truth, the
// ratios of the Rician model claimed up to a fifth too much at low SNR, as
// the bits' timing wanders.)
void CharacterSync::Calibrate(SoftCharacter& c) {
    if (learned_ < 4 * Bits) return;
    double product = 1;
    unsigned ones = 0;
    for (int k = 1; k <= 8; ++k) {
        const double l = scale_ * c.Llr[static_cast<std::size_t>(k)];
        product *= std::tanh(std::abs(l) / 2);
        ones += l > 0;
    }
    const double foretold = (1 - product) / 2;
    const double seen = ones % 2 == 1 ? 1.0 : 0.0;
    scale_ = std::clamp(scale_ * std::exp(CalibrationStep * (foretold - seen)), 0.3, 1.5);
    for (float& l : c.Llr) l = static_cast<float>(l * scale_ * TailDiscount);
}

// Learns each tone's level on its own bits and its noise on the other's,
// from the character's decided bits.
void CharacterSync::Learn(const SoftCharacter& c) {
    // Only from a character whose framing and parity hold as received: one
    // taken from noise would teach the tones' levels wrong.
    unsigned ones = 0;
    for (int k = 1; k <= 8; ++k) ones += c.Llr[static_cast<std::size_t>(k)] > 0;
    if (ones % 2 == 1 || c.Llr[0] >= 0 || c.Llr[9] <= 0 || c.Llr[10] <= 0) return;
    const unsigned parity = ParityOf(c.Value);
    for (int k = 0; k < Bits; ++k) {
        bool one;
        if (k == 0) one = false;
        else if (k <= 7) one = (c.Value >> (k - 1)) & 1u;
        else if (k == 8) one = parity;
        else one = true;
        const double end = c.Start + (k + 1) * period_ + 0.5;
        const Complex mz = Mark(end), sz = Space(end);
        const double m = std::norm(mz), s = std::norm(sz);
        if (options_.RumbleNoise) {
            // The usual rumble, held from following a click far; and how much
            // the off tone's energy rises with the rumble's excess.
            const double rumble = fe_.Rumble(static_cast<std::int64_t>(std::lround(end)));
            rumbleMean_ += (std::min(rumble, 4 * rumbleMean_ + 1e-12) - rumbleMean_) / (learned_ < 200 ? learned_ / 2 + 2 : 200);
            const double excess = RumbleExcess(end);
            if (excess > 0) {
                const double off = (one ? s : m) - NoiseOf(one ? space_ : mark_);
                clickCross_ += (off * excess - clickCross_) / 64;
                clickSquare_ += (excess * excess - clickSquare_) / 64;
                clickGain_ = clickSquare_ > 0 ? std::max(0.0, clickCross_ / clickSquare_) : 0;
            }
        }
        // Each tone's phasor from its own bits.
        ToneStats& own = one ? mark_ : space_;
        const std::complex<double> z = Unturned(own, one ? mz : sz, end);
        if (own.Bits > 0 && own.On > own.Off) {
            const double foretold = std::real(z * std::polar(1.0, -std::arg(own.Phasor))) / std::sqrt(own.On - own.Off);
            own.Consistency += (foretold - own.Consistency) / std::min(own.Bits, ConsistencyBits);
        }
        const double beta = 1.0 / std::min(own.Bits + 1, PhaseBits);
        own.Phasor += beta * (z - own.Phasor);
        ++own.Bits;
        const double alpha = learned_ < 200 ? 1.0 / (learned_ / 2 + 2) : 0.01;
        if (one) {
            mark_.On += alpha * (m - mark_.On);
            space_.Off += alpha * (s - space_.Off);
        } else {
            space_.On += alpha * (s - space_.On);
            mark_.Off += alpha * (m - mark_.Off);
        }
        ++learned_;
    }
    // The derotation goes on from the end of this character.
    const double end = c.Start + Bits * period_;
    for (ToneStats* tone : {&mark_, &space_}) {
        const double error = SamplesPerBit / period_ - 1;
        tone->Turn = std::fmod(tone->Turn + 2 * std::numbers::pi * tone->Hz * error * (end - tone->TurnAt) / WorkingRate,
                               2 * std::numbers::pi);
        tone->TurnAt = end;
    }
    // The quick ratio's terms for each tone: ln I0(2 a r / s2) - a^2 / s2.
    const auto terms = [this](const ToneStats& t, QuickTerms& q) {
        const double noise = NoiseOf(t);
        const double amplitude = std::sqrt(std::max(t.On - noise, 0.01 * t.On));
        q.Gain = static_cast<float>(2 * amplitude / noise);
        q.Slope = static_cast<float>(scale_);
        q.Offset = static_cast<float>(scale_ * amplitude * amplitude / noise);
    };
    terms(mark_, quickMark_);
    terms(space_, quickSpace_);
    quietEnergy_ = static_cast<float>(QuietShare * std::min(mark_.On, space_.On));
    if (!quickLearnt_ && learned_ >= 4 * Bits) {
        quickLearnt_ = true;
        if (searched_ < Ring - 2 * DecisionLag) {
            restart_ = true;
        } else {
            research_ = true;
            out_->insert(out_->end(), held_.begin(), held_.end());
            held_.clear();
        }
    }
}

void CharacterSync::Run(std::vector<SoftCharacter>& out, bool final) {
    out_ = &out;
    // The search runs as far as every bit of a character starting there is
    // in, and decides at fixed samples: how the audio was cut into blocks
    // changes nothing of what is decided.
    const std::int64_t reach = fe_.Produced() - static_cast<std::int64_t>(std::ceil((Bits + 1) * period_)) - 2;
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
