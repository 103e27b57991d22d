#pragma once

// Audio of any sample encoding and channel count made into the one channel
// of full-scale floats the demodulator takes. Every input goes through it
// (recordings, raw samples, a sound server, datagrams, the window's
// capture), so that the same sound gives the same log whichever way it came.
//
//   orbilog::modem::MonoMix mix(orbilog::modem::SampleEncoding::S16, 2, 48000);
//   std::vector<float> mono;
//   mix.TakeBytes(bytes, count, mono);   // any split, a frame's pieces wait
//   ...
//   mix.Finish(mono);                    // the end: what was held back
//
// Of several channels, their mean when they carry the same sound, else the
// one whose sound lies most in the beacon's band (the loudest may be noise
// alone): told from the first second of sound. Until then frames are held
// back; digital silence before it passes at once, since it is silence
// whatever the choice, so that a capture begun before the sound chooses as
// the recording of that sound does.

#include <cstddef>
#include <string_view>
#include <vector>

namespace orbilog::modem {

// Little-endian integers (unsigned 8-bit, signed 16- and 32-bit) over their
// full scale, or 32-bit floats as they are.
enum class SampleEncoding { U8, S16, S32, F32 };

std::size_t BytesPerSample(SampleEncoding encoding);

class MonoMix {
public:
    MonoMix(SampleEncoding encoding, int channels, double rate);

    int Channels() const { return channels_; }
    // Interleaved frames as bytes; a frame cut by the end of bytes is
    // completed by the next call.
    void TakeBytes(const void* bytes, std::size_t count, std::vector<float>& mono);
    // Interleaved frames already as floats.
    void TakeFrames(const float* frames, std::size_t count, std::vector<float>& mono);
    // The end of the audio: frames held back for the choice come out.
    void Finish(std::vector<float>& mono);

private:
    void Choose();
    void Convert(const float* frames, std::size_t count, std::vector<float>& mono) const;

    SampleEncoding encoding_;
    int channels_;
    double rate_;
    std::size_t look_;
    int choice_ = -2;  // -2 not chosen yet, -1 the mean, else the channel
    std::vector<float> held_;
    std::vector<unsigned char> piece_;  // bytes of a frame not yet whole
    std::vector<float> decoded_;
};

}  // namespace orbilog::modem
