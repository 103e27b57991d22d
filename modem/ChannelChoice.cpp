/*
 * Turns interleaved multichannel frames into one mono stream. Mono input passes straight through.
 * Otherwise Take holds the first second of frames, or everything up to the final call, and Choose
 * measures the channels once. Convert then either averages every channel, when all carry the same
 * sound as the first, or copies the one whose power lies most in the beacon's band. After Choose
 * the choice never changes.
 */
#include "modem/ChannelChoice.h"

#include <algorithm>
#include <cmath>

namespace orbilog::modem {
namespace {

// How much of a recording tells whether its channels carry the same sound.
constexpr double ChannelSeconds = 1;

}  // namespace

ChannelChoice::ChannelChoice(int channels, double rate)
    : channels_(channels), rate_(rate), look_(static_cast<std::size_t>(rate * ChannelSeconds)) {}

void ChannelChoice::Take(const float* frames, std::size_t count, std::vector<float>& mono, bool final) {
    if (channels_ == 1) {
        mono.insert(mono.end(), frames, frames + count);
        return;
    }
    // Until Choose has run, frames are held; once the choice is made they are converted and the
    // buffer is freed, so later calls convert straight away.
    if (choice_ < -1) {
        held_.insert(held_.end(), frames, frames + count * static_cast<std::size_t>(channels_));
        // At 48 kHz look_ is 48000 frames; a final call decides on whatever is held, however
        // short.
        if (held_.size() / static_cast<std::size_t>(channels_) < look_ && !final) return;
        Choose();
        Convert(held_.data(), held_.size() / static_cast<std::size_t>(channels_), mono);
        held_.clear();
        held_.shrink_to_fit();
        return;
    }
    Convert(frames, count, mono);
}

void ChannelChoice::Choose() {
    const auto c = static_cast<std::size_t>(channels_);
    const std::size_t n = held_.size() / c;
    // A band-pass about 1700 Hz (a biquad of Q 0.6): the beacon's tones.
    const double w = 2 * 3.141592653589793 * std::min(1700.0, 0.4 * rate_) / rate_;
    const double alpha = std::sin(w) / (2 * 0.6), cosw = std::cos(w), a0 = 1 + alpha;
    // The band-pass biquad has a b1 of zero, so x1 only moves along the delay line.
    const double b0 = alpha / a0, b2 = -alpha / a0, a1 = -2 * cosw / a0, a2 = (1 - alpha) / a0;
    std::vector<double> power(c, 0), band(c, 0), cross(c, 0);
    for (std::size_t k = 0; k < c; ++k) {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const double x = held_[i * c + k];
            const double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            power[k] += x * x;
            band[k] += y * y;
            cross[k] += x * held_[i * c];
        }
    }
    bool same = true;
    // The channels count as one sound only if each has a normalised correlation of at least 0.7
    // with channel 0; a silent channel makes them differ.
    for (std::size_t k = 1; k < c; ++k)
        if (power[0] <= 0 || power[k] <= 0 || cross[k] / std::sqrt(power[0] * power[k]) < 0.7) same = false;
    std::size_t best = 0;
    // A silent channel scores -1, so channel 0 is kept when all are silent; ties keep the lower
    // index.
    const auto share = [&](std::size_t k) { return power[k] > 0 ? band[k] / power[k] : -1.0; };
    for (std::size_t k = 1; k < c; ++k)
        if (share(k) > share(best)) best = k;
    choice_ = same ? -1 : static_cast<int>(best);
}

void ChannelChoice::Convert(const float* frames, std::size_t count, std::vector<float>& mono) const {
    const auto c = static_cast<std::size_t>(channels_);
    for (std::size_t i = 0; i < count; ++i) {
        // A choice_ of -1 averages the channels.
        if (choice_ >= 0) {
            mono.push_back(frames[i * c + static_cast<std::size_t>(choice_)]);
        } else {
            float sum = 0;
            for (std::size_t k = 0; k < c; ++k) sum += frames[i * c + k];
            mono.push_back(sum / static_cast<float>(c));
        }
    }
}

}  // namespace orbilog::modem
