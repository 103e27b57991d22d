#pragma once

// Interleaved frames of a recording made mono, as the demodulator wants
// them: the mean of the channels when they carry the same sound, else the
// one whose sound lies most in the beacon's band, told from their first
// second. (The loudest channel can be one of noise alone, louder than the
// signal.) The programs and the web module both read recordings through it.

#include <cstddef>
#include <vector>

namespace orbilog::modem {

class ChannelChoice {
public:
    ChannelChoice(int channels, double rate);

    // Interleaved frames in, mono samples out (appended). Until the choice is
    // made, frames are held back; at the end (final) it is made on what came.
    void Take(const float* frames, std::size_t count, std::vector<float>& mono, bool final);

private:
    void Choose();
    void Convert(const float* frames, std::size_t count, std::vector<float>& mono) const;

    int channels_;
    double rate_;
    std::size_t look_;
    int choice_ = -2;  // -2 not chosen yet, -1 the mean, else the channel
    std::vector<float> held_;
};

}  // namespace orbilog::modem
