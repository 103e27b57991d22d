#include "modem/AudioKeeper.h"

#include <sndfile.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace orbilog::modem {

struct AudioKeeper::File {
    SNDFILE* Handle = nullptr;
    ~File() {
        if (Handle) sf_close(Handle);
    }
};

AudioKeeper::AudioKeeper(std::unique_ptr<File> file) : file_(std::move(file)) {}

AudioKeeper::~AudioKeeper() = default;

std::unique_ptr<AudioKeeper> AudioKeeper::Create(const std::string& path, double sampleRate, std::string& reason) {
    // Made here, exclusively, so that no file of that name is replaced;
    // libsndfile then writes into it.
    std::FILE* made = std::fopen(path.c_str(), "wbx");
    if (!made) {
        reason = std::strerror(errno);
        return nullptr;
    }
    std::fclose(made);
    SF_INFO info{};
    info.samplerate = static_cast<int>(std::lround(sampleRate));
    info.channels = 1;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    auto file = std::make_unique<File>();
    file->Handle = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file->Handle) {
        reason = sf_strerror(nullptr);
        std::remove(path.c_str());
        return nullptr;
    }
    return std::unique_ptr<AudioKeeper>(new AudioKeeper(std::move(file)));
}

// Samples go back to the 16-bit integers a sound card gave (times 32768,
// as they were divided when read), so that the file holds them exactly.
void AudioKeeper::Write(std::span<const float> samples) {
    if (!file_->Handle || !error_.empty()) return;
    block_.resize(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const float x = std::isfinite(samples[i]) ? samples[i] * 32768.0f : 0.0f;
        block_[i] = static_cast<short>(std::lround(std::fmin(std::fmax(x, -32768.0f), 32767.0f)));
    }
    const auto count = static_cast<sf_count_t>(block_.size());
    if (sf_write_short(file_->Handle, block_.data(), count) != count) error_ = sf_strerror(file_->Handle);
}

bool AudioKeeper::Finish() {
    if (file_->Handle) {
        if (sf_close(file_->Handle) != 0 && error_.empty()) error_ = "the file could not be completed";
        file_->Handle = nullptr;
    }
    return error_.empty();
}

}  // namespace orbilog::modem
