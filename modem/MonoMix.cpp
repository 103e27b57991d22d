/*
 * Turns interleaved multichannel audio, given as little-endian sample bytes or as float frames,
 * into one channel of float samples. TakeBytes decodes whole frames, keeps any trailing partial
 * frame in piece_ for the next call, and hands the frames to TakeFrames. With more than one
 * channel, frames are held until about a second of sound has gathered. Choose then decides once
 * whether to average the channels or take the one with most energy in the beacon's band. Convert
 * applies that decision to the held frames and to everything after, and Finish flushes whatever is
 * still held.
 */
#include "modem/MonoMix.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace orbilog::modem {
namespace {

// How much sound tells whether the channels carry the same sound.
constexpr double ChannelSeconds = 1;

// Reads one sample's bytes, least significant first, as a float: U8 is offset binary about 128, so
// 0 gives -1 and 255 gives 127/128; S16 and S32 are divided by 2^15 and 2^31; F32 keeps its bit
// pattern, copied with memcpy so the reinterpretation stays defined.
float Decode(SampleEncoding encoding, const unsigned char* p) {
    switch (encoding) {
        case SampleEncoding::U8: return (static_cast<float>(p[0]) - 128.0f) / 128.0f;
        case SampleEncoding::S16:
            return static_cast<float>(static_cast<std::int16_t>(p[0] | p[1] << 8)) / 32768.0f;
        case SampleEncoding::S32: {
            const std::uint32_t u = std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
                                    std::uint32_t{p[3]} << 24;
            return static_cast<float>(static_cast<double>(static_cast<std::int32_t>(u)) / 2147483648.0);
        }
        case SampleEncoding::F32: {
            const std::uint32_t u = std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
                                    std::uint32_t{p[3]} << 24;
            float x;
            std::memcpy(&x, &u, sizeof x);
            return x;
        }
    }
    // Reached only for a value outside the enumeration.
    return 0;
}

}  // namespace

std::size_t BytesPerSample(SampleEncoding encoding) {
    switch (encoding) {
        case SampleEncoding::U8: return 1;
        case SampleEncoding::S16: return 2;
        case SampleEncoding::S32:
        case SampleEncoding::F32: return 4;
    }
    return 1;
}

// A channel count below one is taken as one. look_ is how many frames are held before choosing:
// one second at the rate, e.g. 48000 at 48 kHz, and at least one frame for rates under 1 Hz.
MonoMix::MonoMix(SampleEncoding encoding, int channels, double rate)
    : encoding_(encoding),
      channels_(std::max(channels, 1)),
      rate_(rate),
      look_(static_cast<std::size_t>(std::max(rate, 1.0) * ChannelSeconds)) {}

void MonoMix::TakeBytes(const void* bytes, std::size_t count, std::vector<float>& mono) {
    const std::size_t width = BytesPerSample(encoding_);
    const std::size_t frameBytes = width * static_cast<std::size_t>(channels_);
    const auto* p = static_cast<const unsigned char*>(bytes);
    decoded_.clear();
    // piece_ holds the bytes of a frame split across calls, and they are completed first.
    if (!piece_.empty()) {
        const std::size_t wanted = std::min(frameBytes - piece_.size(), count);
        piece_.insert(piece_.end(), p, p + wanted);
        p += wanted;
        count -= wanted;
        // If this call still does not finish the frame, nothing is passed on.
        if (piece_.size() < frameBytes) return;
        for (std::size_t k = 0; k < piece_.size(); k += width) decoded_.push_back(Decode(encoding_, piece_.data() + k));
        piece_.clear();
    }
    // Only whole frames are decoded. With S16 stereo (4-byte frames) and 10 bytes, 8 are decoded
    // and 2 wait in piece_.
    const std::size_t whole = count / frameBytes * frameBytes;
    for (std::size_t k = 0; k < whole; k += width) decoded_.push_back(Decode(encoding_, p + k));
    piece_.assign(p + whole, p + count);
    TakeFrames(decoded_.data(), decoded_.size() / static_cast<std::size_t>(channels_), mono);
}

void MonoMix::TakeFrames(const float* frames, std::size_t count, std::vector<float>& mono) {
    const auto c = static_cast<std::size_t>(channels_);
    if (channels_ == 1) {
        mono.insert(mono.end(), frames, frames + count);
        return;
    }
    // choice_ is -1 or more once Choose has run, and from then on frames are converted without
    // holding.
    if (choice_ >= -1) {
        Convert(frames, count, mono);
        return;
    }
    std::size_t i = 0;
    // While nothing is held, silence at the start goes out at once as zeros, so the one-second
    // look begins at the first frame with any sound.
    if (held_.empty())
        for (; i < count && std::all_of(frames + i * c, frames + (i + 1) * c, [](float x) { return x == 0; }); ++i)
            mono.push_back(0);
    held_.insert(held_.end(), frames + i * c, frames + count * c);
    if (held_.size() / c < look_) return;
    Choose();
    Convert(held_.data(), held_.size() / c, mono);
    held_.clear();
    held_.shrink_to_fit();
}

void MonoMix::Finish(std::vector<float>& mono) {
    piece_.clear();
    // The trailing partial frame is dropped. If the input ended before a full second was held, the
    // choice is made on the shorter stretch.
    if (channels_ == 1 || choice_ >= -1 || held_.empty()) return;
    Choose();
    Convert(held_.data(), held_.size() / static_cast<std::size_t>(channels_), mono);
    held_.clear();
}

void MonoMix::Choose() {
    const auto c = static_cast<std::size_t>(channels_);
    const std::size_t n = held_.size() / c;
    // A band-pass about 1700 Hz (a biquad of Q 0.6): the beacon's tones.
    const double w = 2 * 3.141592653589793 * std::min(1700.0, 0.4 * rate_) / rate_;
    // Band-pass biquad with unit peak gain; its b1 is zero, which is why no x1 term appears in y.
    const double alpha = std::sin(w) / (2 * 0.6), cosw = std::cos(w), a0 = 1 + alpha;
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
            // cross is each channel's inner product with channel 0; for k = 0 it equals power[0].
            cross[k] += x * held_[i * c];
        }
    }
    // The channels count as the same sound only if each correlates with channel 0 at 0.7 or more,
    // normalised by both powers; any silent channel makes them differ.
    bool same = true;
    for (std::size_t k = 1; k < c; ++k)
        if (power[0] <= 0 || power[k] <= 0 || cross[k] / std::sqrt(power[0] * power[k]) < 0.7) same = false;
    std::size_t best = 0;
    // share is the fraction of a channel's power inside the band. A silent channel scores -1 so
    // that any channel with sound beats it, and ties keep the lower index.
    const auto share = [&](std::size_t k) { return power[k] > 0 ? band[k] / power[k] : -1.0; };
    for (std::size_t k = 1; k < c; ++k)
        if (share(k) > share(best)) best = k;
    // -1 means the channels are averaged; otherwise this is the index of the single channel taken.
    choice_ = same ? -1 : static_cast<int>(best);
}

void MonoMix::Convert(const float* frames, std::size_t count, std::vector<float>& mono) const {
    const auto c = static_cast<std::size_t>(channels_);
    for (std::size_t i = 0; i < count; ++i) {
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
