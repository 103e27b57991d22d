// A recording's interleaved frames made mono as orbilog-demod makes them
// (the mean of channels that carry the same sound, else the channel most in
// the beacon's band), for the page that reads a WAV file itself.

#include <memory>
#include <string>
#include <vector>

#include "Buffers.h"
#include "modem/MonoMix.h"

namespace {

std::unique_ptr<orbilog::modem::MonoMix>& Choice() {
    static std::unique_ptr<orbilog::modem::MonoMix> choice;
    return choice;
}

std::size_t& Channels() {
    static std::size_t channels = 1;
    return channels;
}

}  // namespace

ORBILOG_EXPORT(orbilog_mono_start) std::int32_t orbilog_mono_start(std::uint32_t channels, std::uint32_t sampleRate) {
    Choice().reset();
    if (channels < 1 || channels > 64 || sampleRate < 1) return 1;
    Channels() = channels;
    Choice() = std::make_unique<orbilog::modem::MonoMix>(orbilog::modem::SampleEncoding::F32, static_cast<int>(channels),
                                                             static_cast<double>(sampleRate));
    return 0;
}

ORBILOG_EXPORT(orbilog_mono_push) std::int32_t orbilog_mono_push(std::uint32_t samples, std::uint32_t final) {
    if (!Choice()) return 1;
    const std::string_view bytes = orbilog::web::Input(std::size_t{samples} * sizeof(float));
    const auto* frames = reinterpret_cast<const float*>(bytes.data());
    std::vector<float> mono;
    Choice()->TakeFrames(frames, bytes.size() / sizeof(float) / Channels(), mono);
    if (final != 0) Choice()->Finish(mono);
    orbilog::web::SetOutput(std::string(reinterpret_cast<const char*>(mono.data()), mono.size() * sizeof(float)));
    return 0;
}
