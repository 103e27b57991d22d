#pragma once

// The audio of a pass kept beside its log, as a FLAC file of one channel of
// 16-bit samples: lossless for what a sound card gives, so that the file
// demodulates to the same log, and a pass can be demodulated again later
// (by a better demodulator) or merged with another station's.
//
//   std::string reason;
//   auto keeper = orbilog::modem::AudioKeeper::Create("pass.flac", 48000, reason);
//   keeper->Write(samples);  // full scale -1..1
//   keeper->Finish();        // false with Error() when any write failed

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace orbilog::modem {

class AudioKeeper {
public:
    // Null, with the reason, when the file cannot be made; an existing file
    // is never replaced.
    static std::unique_ptr<AudioKeeper> Create(const std::string& path, double sampleRate, std::string& reason);
    ~AudioKeeper();
    AudioKeeper(const AudioKeeper&) = delete;
    AudioKeeper& operator=(const AudioKeeper&) = delete;

    void Write(std::span<const float> samples);
    // Completes the file; false when any write failed.
    bool Finish();
    const std::string& Error() const { return error_; }

private:
    struct File;
    explicit AudioKeeper(std::unique_ptr<File> file);
    std::unique_ptr<File> file_;
    std::vector<short> block_;
    std::string error_;
};

}  // namespace orbilog::modem
