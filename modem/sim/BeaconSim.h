#pragma once

// The beacon and the path to a station, simulated for the demodulator's tests
// and benchmarks: a raw log in, the beacon's audio out, through a channel of
// white noise, tone tilt, clock error, DC offset, clipping or FM with
// de-emphasis, written as a recording in any of the forms stations use.
// Not part of the shipped library.
//
// Eb/N0 of white noise added to the audio: Eb is the signal's mean power
// times one bit's duration (power / 1200), N0 the one-sided noise density of
// real white noise at sample rate fs, noise variance / (fs / 2). So the noise
// variance is (power / 1200) / (Eb/N0) * fs / 2, whatever fs is.

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace orbilog::modem::sim {

struct BeaconOptions {
    double SampleRate = 48000;
    double Baud = 1200;
    double MarkHz = 2400;   // 1, idle and stop bits
    double SpaceHz = 1200;  // 0 and the start bit
    double ClockError = 0;  // the beacon's clock fast by this fraction: baud and tones alike
    double TiltDb = 0;      // level of the 2400 Hz tone against the 1200 Hz tone
    bool SwapTones = false;  // mark on 1200 Hz, space on 2400 Hz
    // Continuous phase across every change of tone, as one oscillator whose
    // frequency is switched gives; else a random phase at each change.
    bool PhaseContinuous = true;
    double Amplitude = 0.5;       // of the 1200 Hz tone
    double LeadSeconds = 0.4;     // idle mark before the first character
    double TailSeconds = 0.2;     // and after the last
    double FrameGapSeconds = 0.2; // idle before each header line: up to this, at random
    double CharGapChance = 0;     // chance of idle of up to 3 bits after any character
    std::uint64_t Seed = 1;
};

// The audio of text sent as the beacon sends it: 1200 baud, a start bit,
// seven data bits least significant first, even parity, two stop bits.
std::vector<float> ModulateBeacon(std::string_view text, const BeaconOptions& options);

// The start time in seconds of every character ModulateBeacon sends, in order.
std::vector<double> CharacterTimes(std::string_view text, const BeaconOptions& options);

struct ChannelOptions {
    double EbN0Db = std::numeric_limits<double>::infinity();  // white noise on the audio
    double DcOffset = 0;
    double ClipDrive = 0;  // when above 0: the audio times this, clipped at -1..1
    // An FM link: the audio frequency-modulated (3 kHz for an amplitude of
    // 0.5), complex white noise at this carrier-to-noise ratio in 15 kHz,
    // a 15 kHz IF filter, a discriminator and de-emphasis. Off when NaN.
    double FmCnDb = std::numeric_limits<double>::quiet_NaN();
    double DeemphasisMicroseconds = 75;
    // Clicks: impulses at random times, this many a second on average, each
    // a pulse of about 0.1 ms whose peak is ClickLevel times the signal's.
    double ClicksPerSecond = 0;
    double ClickLevel = 10;
    // A steady carrier (a heterodyne, a birdie) at CarrierHz, CarrierDb
    // above the signal's mean power. Off when CarrierHz is 0.
    double CarrierHz = 0;
    double CarrierDb = 0;
    // A pass rising out of the noise and falling back into it: QuietSeconds
    // of noise alone before and after the signal, which rises from
    // RampFromDb to its full level over RampSeconds and falls likewise at
    // its end. The noise stays as EbN0Db sets it for the full level. Off
    // when RampSeconds is 0.
    double QuietSeconds = 0;
    double RampSeconds = 0;
    double RampFromDb = -30;
    std::uint64_t Seed = 1;
};

// The gain, in dB against the full level, of the ramp at a time from the
// start of the beacon's audio of the given length.
double RampGainDb(double seconds, double length, const ChannelOptions& options);

// How many frames (a header and the lines up to the next) of text lie
// wholly where the channel's ramp leaves the signal at least ebn0 dB Eb/N0,
// for the beacon's audio of the given samples.
int FramesAbove(std::string_view text, const BeaconOptions& beacon, const ChannelOptions& channel, std::size_t samples,
                double ebn0);

// Passes audio through the channel in place.
void PassChannel(std::vector<float>& audio, double sampleRate, const ChannelOptions& options);

// The mean power of audio.
double MeanPower(const std::vector<float>& audio);

enum class FileForm {
    Wav16, Wav8, WavFloat, Flac, Ogg,
    OggLowest,  // Ogg Vorbis at the encoder's lowest quality
    Mp3, Mp3NoXing, Mp3Id3,  // CBR MP3: with its Xing tag, without it, with an ID3v2 tag in front
    RawS16, RawU8, RawF32,
};

// Writes audio (mono, or the given channels interleaved) as a recording at
// the given rate; false with reason set when it cannot.
bool WriteRecording(const std::string& path, const std::vector<float>& audio, int sampleRate, FileForm form,
                    std::string& reason, int channels = 1);

// The form named "wav16", "wav8", "wavf", "flac", "ogg", "ogg-lowest", "mp3",
// "mp3-noxing", "mp3-id3", "s16", "u8", "f32"; false for another name.
// Sets the beacon's or the channel's setting that an option of the
// simulator's tools names to value: --rate, --ebn0, --tilt, --clock (percent),
// --dc, --clip, --fm, --cn0 (C/N0 in dB-Hz of the FM link), --deemph,
// --level, --gaps, --lead, --clicks, --click-level, --carrier, --carrier-db,
// --quiet, --ramp, --seed. False for any other name.
bool SetChannelOption(std::string_view name, double value, BeaconOptions& beacon, ChannelOptions& channel);

bool FileFormNamed(std::string_view name, FileForm& form);

}  // namespace orbilog::modem::sim
