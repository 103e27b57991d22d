#include "ToneModel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "SoftMath.h"

namespace orbilog::modem::detail {
namespace {

// The tones' levels count as learnt after four characters' bits.
constexpr int LearntBits = 4 * CharacterBits;
// Levels are learnt as plain means over the first bits, then as running
// means of this rate; the usual rumble likewise, over this many bits.
constexpr int SettlingBits = 200;
constexpr double SettledRate = 0.01;
// What a click adds to the off tone's energy is learnt over about this many clicks.
constexpr double ClickBits = 64;
constexpr double CalibrationStep = 0.02;
// Matched to the parity failures, the ratios still claim too much in their
// tails, where a field's few wrong bits come together (a tone's phasor gone
// astray, timing off); they are taken at this share. Measured on 8 passes
// of 20 frames: at 1.0 (0.9, 0.8, 0.7, 0.6), 7 (3, 1, 1, 0) fields wrong yet
// passing of 11,129 at 4 dB, 7 (5, 5, 2, 1) at 5 dB, and 11,033 (11,079,
// 11,104, 11,116, 11,112) right at 7.5 dB.
constexpr double TailDiscount = 0.7;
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
// The recent level follows the energy at this rate per working sample.
constexpr double LevelRate = 0.01;
// Before anything is learnt, a clean bit's ratio is a few units.
constexpr double BootstrapGain = 8;
// A bit window holding more than this many times the energy the tones and
// the noise bring holds a click, whose energy spreads over the whole band:
// its ratio is weighed down by the square of the excess, towards an
// erasure, so that the field search decides by the other bits. Measured on
// 4 passes of 20 frames with 10 clicks a second at 10 times the peak:
// 41.7 % of fields right without; 76.5 % at 4, 86.6 % at 2.5, 88.6 % at
// 1.8; white noise at 6 and 7 dB moved by less than 0.4 %.
constexpr double ClickExcess = 2.5;
// How quickly the phasor's foretelling is judged: a phase that starts to
// wander loses its weight within about this many bits.
constexpr int ConsistencyBits = 8;

}  // namespace

ToneModel::ToneModel(const Tones& tones, const ToneOptions& options) : tones_(tones), options_(options) {
    mark_.Hz = tones.MarkHz();
    space_.Hz = tones.SpaceHz();
}

bool ToneModel::Learnt() const { return learned_ >= LearntBits; }

float ToneModel::Bootstrap(float mark, float space) const {
    return static_cast<float>(BootstrapGain * (mark - space) / std::sqrt(level_ + LevelFloor));
}

float ToneModel::QuickLlr(std::int64_t end) {
    const float m = tones_.MarkMagnitude(end);
    const float s = tones_.SpaceMagnitude(end);
    if (!Learnt()) {
        // Nothing learnt yet: the difference of the magnitudes against the
        // recent level of both.
        level_ += LevelRate * (static_cast<double>(m) * m + static_cast<double>(s) * s - level_);
        return Bootstrap(m, s);
    }
    const float llr = quickMark_.Slope * FastLogBesselI0(quickMark_.Gain * m) - quickMark_.Offset -
                      (quickSpace_.Slope * FastLogBesselI0(quickSpace_.Gain * s) - quickSpace_.Offset);
    // A window with far less energy than either tone brings holds neither:
    // silence, or the encoder's noise in front of an MP3's sound. Its ratio,
    // which would pit two hypotheses that both fit it badly, counts for
    // little.
    const float energy = m * m + s * s;
    const float quiet = energy < quietEnergy_ ? energy / quietEnergy_ : static_cast<float>(ClickWeight(energy));
    // A click's noise weakens the evidence about as it adds to the noise.
    const double click = ClickNoise(static_cast<double>(end));
    const double steady = std::min(NoiseOf(mark_), NoiseOf(space_));
    return static_cast<float>(llr * quiet * steady / (steady + click));
}

// A tone's noise, at least a thousandth of the stronger tone's power: the
// leakage that stands for noise in a clean recording is no measure of how
// far a bit can be trusted, and one tone's would make the other's evidence
// count for nothing.
double ToneModel::NoiseOf(const ToneStats& tone) const {
    return std::max({tone.Off, NoiseFloor * std::max(mark_.On, space_.On), 1e-20});
}

double ToneModel::ClickWeight(double energy) const {
    const double usual = std::max(mark_.On, space_.On) + std::max(NoiseOf(mark_), NoiseOf(space_));
    if (!(energy > ClickExcess * usual)) return 1;
    const double share = ClickExcess * usual / energy;
    return share * share;
}

// The correlation at window end `end`, turned back by the phase the tone has
// run through since the last character at the rate the clock error gives it.
std::complex<double> ToneModel::Unturned(const ToneStats& tone, Complex z, double end, double period) const {
    const double error = SamplesPerBit / period - 1;
    const double turn = tone.Turn + 2 * std::numbers::pi * tone.Hz * error * (end - tone.TurnAt) / WorkingRate;
    return std::complex<double>(z) * std::polar(1.0, -turn);
}

// ln p(z | the tone is on) - ln p(z | it is off), with the tone's phase known
// as far as its phasor tells it: a von Mises prior of concentration kappa
// about the phasor's angle, which the correlation's own evidence 2 a z / s2
// joins. kappa 0 gives the non-coherent ratio, a large one the coherent.
double ToneModel::ToneTerm(const ToneStats& tone, std::complex<double> z, double click) const {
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

float ToneModel::BitLlr(Complex mark, Complex space, double end, double period) {
    if (!Learnt()) return Bootstrap(std::abs(mark), std::abs(space));
    const double click = ClickNoise(end);
    const double weight = ClickWeight(static_cast<double>(std::norm(mark)) + std::norm(space));
    return static_cast<float>(weight * (ToneTerm(mark_, Unturned(mark_, mark, end, period), click) -
                                        ToneTerm(space_, Unturned(space_, space, end, period), click)));
}

// The energy below 450 Hz in the window ending there, above its usual
// level by the margin: an FM receiver's click near threshold, which the
// beacon's tones do not bring.
double ToneModel::RumbleExcess(double end) const {
    if (!options_.RumbleNoise) return 0;
    const double rumble = tones_.Front().Rumble(static_cast<std::int64_t>(std::lround(end)));
    return std::max(0.0, rumble - RumbleMargin * rumbleMean_);
}

// The noise a click adds to each tone's correlation, learnt as what the
// rumble's excess brings to the energy of the tone that is off.
double ToneModel::ClickNoise(double end) const { return clickGain_ * RumbleExcess(end); }

void ToneModel::Measure(double start, double period, SoftCharacter& c) {
    c.Start = start;
    c.BitPeriod = period;
    for (int k = 0; k < CharacterBits; ++k) {
        const double end = Tones::BitEnd(start, k, period);
        c.Llr[static_cast<std::size_t>(k)] = BitLlr(tones_.Mark(end), tones_.Space(end), end, period);
    }
    c.Value = MostLikelyValue(c.Llr.data() + FirstDataBit);
}

// The bits' ratios scaled so that they foretell as many parity failures as
// the characters show: ratios that claim too much are scaled down. The scale
// follows each character by a small step. (Measured against the truth, the
// ratios of the Rician model claimed up to a fifth too much at low SNR, as
// the bits' timing wanders.)
void ToneModel::Calibrate(SoftCharacter& c) {
    if (!Learnt()) return;
    double product = 1;
    unsigned ones = 0;
    for (int k = FirstDataBit; k <= ParityBit; ++k) {
        const double l = scale_ * c.Llr[static_cast<std::size_t>(k)];
        product *= std::tanh(std::abs(l) / 2);
        ones += l > 0;
    }
    const double foretold = (1 - product) / 2;
    const double seen = ones % 2 == 1 ? 1.0 : 0.0;
    scale_ = std::clamp(scale_ * std::exp(CalibrationStep * (foretold - seen)), 0.3, 1.5);
    for (float& l : c.Llr) l = static_cast<float>(l * scale_ * TailDiscount);
}

void ToneModel::ForgetPhase() {
    for (ToneStats* tone : {&mark_, &space_}) {
        tone->Phasor = {};
        tone->Bits = 0;
        tone->Consistency = 0;
    }
}

double ToneModel::LearningRate() const { return learned_ < SettlingBits ? 1.0 / (learned_ / 2 + 2) : SettledRate; }

// Learns each tone's level on its own bits and its noise on the other's,
// from the character's decided bits.
void ToneModel::Learn(const SoftCharacter& c, double period) {
    // Only from a character whose framing and parity hold as received: one
    // taken from noise would teach the tones' levels wrong.
    if (!FrameHolds(c.Llr)) return;
    for (int k = 0; k < CharacterBits; ++k) {
        const bool one = SentMark(c.Value, k);
        const double end = Tones::BitEnd(c.Start, k, period);
        const Complex mz = tones_.Mark(end), sz = tones_.Space(end);
        const double m = std::norm(mz), s = std::norm(sz);
        // A click teaches nothing of the tones.
        if (Learnt() && ClickWeight(m + s) < 1) continue;
        if (options_.RumbleNoise) {
            // The usual rumble, held from following a click far; and how much
            // the off tone's energy rises with the rumble's excess.
            const double rumble = tones_.Front().Rumble(static_cast<std::int64_t>(std::lround(end)));
            rumbleMean_ += (std::min(rumble, 4 * rumbleMean_ + 1e-12) - rumbleMean_) /
                           (learned_ < SettlingBits ? learned_ / 2 + 2 : SettlingBits);
            const double excess = RumbleExcess(end);
            if (excess > 0) {
                const double off = (one ? s : m) - NoiseOf(one ? space_ : mark_);
                clickCross_ += (off * excess - clickCross_) / ClickBits;
                clickSquare_ += (excess * excess - clickSquare_) / ClickBits;
                clickGain_ = clickSquare_ > 0 ? std::max(0.0, clickCross_ / clickSquare_) : 0;
            }
        }
        // Each tone's phasor from its own bits.
        ToneStats& own = one ? mark_ : space_;
        const std::complex<double> z = Unturned(own, one ? mz : sz, end, period);
        if (own.Bits > 0 && own.On > own.Off) {
            const double foretold = std::real(z * std::polar(1.0, -std::arg(own.Phasor))) / std::sqrt(own.On - own.Off);
            own.Consistency += (foretold - own.Consistency) / std::min(own.Bits, ConsistencyBits);
        }
        const double beta = 1.0 / std::min(own.Bits + 1, PhaseBits);
        own.Phasor += beta * (z - own.Phasor);
        ++own.Bits;
        const double alpha = LearningRate();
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
    const double end = c.Start + CharacterBits * period;
    for (ToneStats* tone : {&mark_, &space_}) {
        const double error = SamplesPerBit / period - 1;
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
}

}  // namespace orbilog::modem::detail
