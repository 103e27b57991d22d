/*
 * Turns the clean audio of a pass into one station's capture: it cuts the window from start to
 * end, lowers the signal by slow raised-cosine fades, adds white Gaussian noise scaled to the
 * faded signal's mean power, adds millisecond clicks at Poisson times, zeroes the signal during
 * periodic dropouts, and clamps the result to full scale. One generator seeded from options.Seed
 * supplies every random draw, so the same options and pass give the same capture. Fades and
 * dropouts follow time in the pass, while clicks are placed by time in the capture.
 */
#include "PassCaptures.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "BeaconSim.h"

namespace orbilog::modem::sim {

std::vector<float> CapturePass(const std::vector<float>& pass, double sampleRate, const CaptureOptions& options) {
    // The fade phase, the click times, and each sample's noise and click sign all come from this
    // one generator in a fixed order; reordering the draws changes every capture made from a given
    // seed.
    std::mt19937_64 random(options.Seed * 0x9E3779B97F4A7C15ull + 7);
    std::uniform_real_distribution<double> uniform(0, 1);
    const double fadePhase = 2 * std::numbers::pi * uniform(random);

    // A negative start is clamped to the pass's first sample and an end beyond the pass to its
    // length; last is never below first, so a start of 10 s with an end of 5 s at 48000 Hz gives
    // first = last = 480000 and an empty capture.
    const auto first = static_cast<std::size_t>(std::max(0.0, options.StartSeconds * sampleRate));
    const double endSample = std::min(static_cast<double>(pass.size()), options.EndSeconds * sampleRate);
    const std::size_t last = std::max(first, static_cast<std::size_t>(std::max(0.0, endSample)));
    if (first >= pass.size()) return {};

    // The fades first: Eb/N0 is the capture's average, as a station would measure it.
    std::vector<float> faded(pass.begin() + static_cast<std::ptrdiff_t>(first), pass.begin() + static_cast<std::ptrdiff_t>(last));
    if (options.FadeDb > 0)
        for (std::size_t i = 0; i < faded.size(); ++i) {
            // Fade time is measured from the start of the pass (i + first), not from the start of
            // the capture.
            const double t = static_cast<double>(i + first) / sampleRate;
            // Depth runs from 0 to 1, and the gain is 10^(-FadeDb·depth/20); with FadeDb 20 the
            // deepest point leaves an amplitude of 0.1.
            const double depth = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * t / options.FadePeriodSeconds + fadePhase);
            faded[i] = static_cast<float>(faded[i] * std::pow(10.0, -options.FadeDb * depth / 20));
        }
    const double ebn0 = std::pow(10.0, options.EbN0Db / 10);
    // Bit energy is the mean power over 1200 bits a second, and the noise spreads over
    // sampleRate/2; for a mean power of 0.125 at 48000 Hz and 10 dB, 0.125/1200/10·24000 = 0.25,
    // so sigma is 0.5. An infinite Eb/N0, the default, adds no noise.
    const double sigma = std::isinf(options.EbN0Db) ? 0 : std::sqrt(MeanPower(faded) / 1200 / ebn0 * sampleRate / 2);
    std::normal_distribution<double> noise(0, 1);

    // Clicks: a spike of a millisecond, at Poisson times.
    std::vector<char> click(last - first, 0);
    if (options.ClicksPerSecond > 0) {
        std::exponential_distribution<double> gap(options.ClicksPerSecond);
        // One millisecond of samples, 48 at 48000 Hz; a click near the end is cut short at the
        // capture's length.
        const auto width = static_cast<std::size_t>(sampleRate / 1000);
        // Exponential gaps between clicks give Poisson arrivals; click times are counted from the
        // start of the capture.
        for (double t = gap(random); t * sampleRate < static_cast<double>(last - first); t += gap(random)) {
            const auto at = static_cast<std::size_t>(t * sampleRate);
            for (std::size_t i = at; i < std::min(at + width, click.size()); ++i) click[i] = 1;
        }
    }

    std::vector<float> audio(last - first);
    for (std::size_t i = first; i < last; ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        double gain = 1;
        // With a 2 s dropout every 10 s at offset 5, the signal is lost during [5, 7), [15, 17)
        // and so on in pass time; only the signal is gated, and the noise is still added.
        if (options.DropoutSeconds > 0 && options.DropoutEverySeconds > 0 && t >= options.DropoutOffsetSeconds &&
            std::fmod(t - options.DropoutOffsetSeconds, options.DropoutEverySeconds) < options.DropoutSeconds)
            gain = 0;
        double sample = gain * faded[i - first] + sigma * noise(random);
        // A click adds ±0.8 on top of the signal and noise, and the clamp below then limits the
        // sum.
        if (click[i - first]) sample += (uniform(random) < 0.5 ? -1 : 1) * 0.8;
        audio[i - first] = static_cast<float>(std::clamp(sample, -1.0, 1.0));
    }
    return audio;
}

}  // namespace orbilog::modem::sim
