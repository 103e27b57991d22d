/*
 * Turns a text log into the beacon's two-tone audio, sends it through a simulated channel and
 * writes it out as a recording file. Schedule lays the text out as stretches of mark and space
 * measured in bit times. Both ModulateBeacon, which synthesises the audio, and CharacterTimes,
 * which converts the same layout to seconds, build on it, so their results only line up when they
 * are given the same options. PassChannel alters the audio in a fixed order: ramp and quiet
 * padding, FM, white noise, a carrier, clicks, a level reset, then DC and clipping. Every random
 * draw it makes comes from one generator seeded by the channel options. WriteRecording picks
 * libsndfile, lame or a raw little-endian byte writer according to the FileForm.
 */
#include "BeaconSim.h"

#include <lame/lame.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numbers>

namespace orbilog::modem::sim {
namespace {

constexpr double Pi = std::numbers::pi;
// The loudest sample a station's recording level allows.
constexpr double FullScale = 0.99;

// A small generator of its own, so that a seed gives the same audio with any
// standard library.
class Random {
public:
    // A zero state would stay zero under the xorshift steps. The added constant keeps seed 0 from
    // producing that state.
    explicit Random(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {}
    // Xorshift with shifts 13, 7 and 17. Each call advances the state once and returns the new
    // state.
    std::uint64_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    // Keeps the top 53 bits and scales them by 2^-53, which fills a double's mantissa exactly.
    double Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }  // [0, 1)
    // Box-Muller: each pair of uniforms yields two normals. The second one is cached and returned
    // by the next call.
    double Gauss() {
        if (haveSpare_) {
            haveSpare_ = false;
            return spare_;
        }
        // Taking 1 - Uniform gives u in (0, 1], so the log stays finite.
        const double u = 1.0 - Uniform();
        const double v = Uniform();
        const double r = std::sqrt(-2.0 * std::log(u));
        spare_ = r * std::sin(2 * Pi * v);
        haveSpare_ = true;
        return r * std::cos(2 * Pi * v);
    }

private:
    std::uint64_t state_;
    double spare_ = 0;
    bool haveSpare_ = false;
};

// A stretch of one level, in bit times.
struct Stretch {
    bool Mark;
    double Bits;
};

// The levels the beacon sends for text, idle included, and where each
// character starts (in bit times from the start).
std::vector<Stretch> Schedule(std::string_view text, const BeaconOptions& options, std::vector<double>* starts) {
    // XORing the seed with a constant keeps the schedule's draws apart from the audio's phase
    // draws, which use a different XOR of the same seed.
    Random random(options.Seed ^ 0x5DEECE66Dull);
    std::vector<Stretch> stretches;
    const double bitSeconds = 1.0 / options.Baud;
    double at = 0;
    // Adjacent stretches of the same level are merged, and non-positive lengths are dropped. The
    // variable at tracks the running bit time, so starts are recorded in bit times.
    const auto add = [&](bool mark, double bits) {
        if (bits <= 0) return;
        if (!stretches.empty() && stretches.back().Mark == mark) stretches.back().Bits += bits;
        else stretches.push_back({mark, bits});
        at += bits;
    };
    // With the defaults, 0.4 s at 1200 baud gives 480 bit times of idle mark.
    add(true, options.LeadSeconds / bitSeconds);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool lineStart = i == 0 || text[i - 1] == '\n';
        // Only lines beginning with "UOSAT-2" get a random idle of 0 to FrameGapSeconds in front
        // of them. The character's start is recorded after that gap.
        if (lineStart && text.substr(i).starts_with("UOSAT-2")) add(true, random.Uniform() * options.FrameGapSeconds / bitSeconds);
        if (starts) starts->push_back(at);
        const unsigned c = static_cast<unsigned char>(text[i]) & 0x7Fu;
        // Each character takes 11 bit times: a start bit of space, seven data bits, a parity bit
        // and two stop bits. For 'A' (0x41) the data bits sent LSB first are 1,0,0,0,0,0,1, two of
        // them are ones, so the parity bit is space.
        add(false, 1);
        unsigned ones = 0;
        for (int b = 0; b < 7; ++b) {
            const bool one = (c >> b) & 1u;
            ones += one;
            add(one, 1);
        }
        // Parity is mark when the count of ones is odd, which makes the total count of ones even.
        add(ones % 2 == 1, 1);  // even parity
        add(true, 2);
        // A random draw is made only when CharGapChance is above zero. Raising it from zero
        // therefore shifts every later draw, including the frame gaps.
        if (options.CharGapChance > 0 && random.Uniform() < options.CharGapChance) add(true, random.Uniform() * 3);
    }
    add(true, options.TailSeconds / bitSeconds);
    return stretches;
}

}  // namespace

// Calls Schedule again with the same options, so the random gaps come out exactly as they do in
// ModulateBeacon.
std::vector<double> CharacterTimes(std::string_view text, const BeaconOptions& options) {
    std::vector<double> starts;
    Schedule(text, options, &starts);
    // This uses the same clock-scaled bit length as ModulateBeacon. With ClockError 0.01, one bit
    // lasts 1/1212 s.
    const double bitSeconds = 1.0 / (options.Baud * (1 + options.ClockError));
    for (double& start : starts) start *= bitSeconds;
    return starts;
}

std::vector<float> ModulateBeacon(std::string_view text, const BeaconOptions& options) {
    const std::vector<Stretch> stretches = Schedule(text, options, nullptr);
    const double scale = 1 + options.ClockError;
    const double bitSeconds = 1.0 / (options.Baud * scale);
    double totalBits = 0;
    for (const Stretch& s : stretches) totalBits += s.Bits;
    // The sample count is the schedule's total duration times the rate, rounded up.
    const auto count = static_cast<std::size_t>(std::ceil(totalBits * bitSeconds * options.SampleRate));
    std::vector<float> audio(count);

    Random random(options.Seed ^ 0xA5A5A5A5ull);
    // Converts the tilt in dB to an amplitude ratio: 6 dB gives about 2.
    const double tilt = std::pow(10.0, options.TiltDb / 20);
    double phase = 0;  // at the start of the stretch
    double t0 = 0;     // seconds
    std::size_t n = 0;
    for (const Stretch& s : stretches) {
        const bool high = s.Mark != options.SwapTones;  // the 2400 Hz tone
        // The clock error scales the tones as well as the baud.
        const double hz = (high ? options.MarkHz : options.SpaceHz) * scale;
        const double amplitude = options.Amplitude * (high ? tilt : 1.0);
        const double t1 = t0 + s.Bits * bitSeconds;
        // Same-level stretches are merged, so a new random phase is drawn only at a change of
        // tone.
        if (!options.PhaseContinuous) phase = 2 * Pi * random.Uniform();
        // Samples whose time is before t1 belong to this stretch. The index n carries on from one
        // stretch to the next.
        for (; n < count && static_cast<double>(n) / options.SampleRate < t1; ++n) {
            const double t = static_cast<double>(n) / options.SampleRate - t0;
            audio[n] = static_cast<float>(amplitude * std::sin(phase + 2 * Pi * hz * t));
        }
        // The phase is advanced to the exact end of the stretch rather than to its last sample, so
        // the tone stays continuous across a boundary that falls between samples.
        phase = std::fmod(phase + 2 * Pi * hz * (t1 - t0), 2 * Pi);
        t0 = t1;
    }
    return audio;
}

double MeanPower(const std::vector<float>& audio) {
    double sum = 0;
    for (float x : audio) sum += static_cast<double>(x) * x;
    // Returns 0 for empty audio rather than dividing by zero.
    return audio.empty() ? 0 : sum / static_cast<double>(audio.size());
}

namespace {

// A windowed-sinc low-pass FIR of odd length, cutoff as a fraction of the rate.
std::vector<double> LowPass(double cutoff, int taps) {
    // A Blackman window is applied to the sinc. The taps are then divided by their sum, which
    // gives unity gain at DC.
    std::vector<double> h(static_cast<std::size_t>(taps));
    const int mid = taps / 2;
    double sum = 0;
    for (int i = 0; i < taps; ++i) {
        const double k = i - mid;
        const double sinc = k == 0 ? 2 * cutoff : std::sin(2 * Pi * cutoff * k) / (Pi * k);
        const double window = 0.42 - 0.5 * std::cos(2 * Pi * i / (taps - 1)) + 0.08 * std::cos(4 * Pi * i / (taps - 1));
        h[static_cast<std::size_t>(i)] = sinc * window;
        sum += h[static_cast<std::size_t>(i)];
    }
    for (double& v : h) v /= sum;
    return h;
}

// FM at complex baseband through noise to the discriminator and de-emphasis.
void PassFm(std::vector<float>& audio, double fs, const ChannelOptions& options, Random& random) {
    // A deviation of 3000 Hz for amplitude 0.5 means 6000 Hz per unit of audio.
    const double deviationPerUnit = 3000.0 / 0.5;
    // A cutoff of 7500 Hz on each side of zero makes a 15 kHz-wide IF filter.
    const std::vector<double> ifFilter = LowPass(7500.0 / fs, 63);
    // The noise is spread over the whole sample rate. At fs 48000 and C/N 10 dB, the variance is
    // 48000 / (15000 * 10) = 0.32.
    const double noiseVariance = fs / (15000.0 * std::pow(10.0, options.FmCnDb / 10));  // complex, carrier power 1
    const double sigma = std::sqrt(noiseVariance / 2);
    std::vector<std::complex<double>> rf(audio.size());
    double phase = 0;
    for (std::size_t n = 0; n < audio.size(); ++n) {
        // Integrates the instantaneous frequency into the carrier's phase.
        phase = std::fmod(phase + 2 * Pi * deviationPerUnit * audio[n] / fs, 2 * Pi);
        rf[n] = std::polar(1.0, phase) + std::complex<double>(sigma * random.Gauss(), sigma * random.Gauss());
    }
    const int half = static_cast<int>(ifFilter.size() / 2);
    std::complex<double> previous = 0;
    // De-emphasis: one pole at 1 / (2 pi tau), by the impulse-invariant map.
    const double a = std::exp(-1.0 / (fs * options.DeemphasisMicroseconds * 1e-6));
    double deemphasised = 0;
    for (std::size_t n = 0; n < rf.size(); ++n) {
        std::complex<double> filtered = 0;
        for (int k = 0; k < static_cast<int>(ifFilter.size()); ++k) {
            // The half offset centres the filter so it adds no delay. Input beyond either end
            // counts as zero.
            const auto i = static_cast<std::ptrdiff_t>(n) + half - k;
            if (i >= 0 && i < static_cast<std::ptrdiff_t>(rf.size())) filtered += ifFilter[static_cast<std::size_t>(k)] * rf[static_cast<std::size_t>(i)];
        }
        // The discriminator takes the phase step between successive filtered samples and converts
        // it to Hz. On the first sample, previous is zero, so the arg is taken of zero.
        const double hz = std::arg(filtered * std::conj(previous)) * fs / (2 * Pi);
        previous = filtered;
        // A one-pole low-pass. Dividing by the deviation returns the result to audio units.
        deemphasised = a * deemphasised + (1 - a) * hz / deviationPerUnit;
        // Scaled back so that the 1200 Hz tone keeps about its level.
        const double gain = std::sqrt(1 + std::pow(2 * Pi * 1200 * options.DeemphasisMicroseconds * 1e-6, 2));
        // At 75 µs, 2π·1200·75e-6 is about 0.565, so the gain is about 1.149.
        audio[n] = static_cast<float>(deemphasised * gain);
    }
}

}  // namespace

double RampGainDb(double seconds, double length, const ChannelOptions& options) {
    if (options.RampSeconds <= 0) return 0;
    // edge is the distance to the nearer end of the audio. The gain rises linearly in dB from
    // RampFromDb at edge 0 to 0 dB at RampSeconds. With a 10 s ramp from -30 dB, a point 2.5 s in
    // gets -22.5 dB.
    const double edge = std::min(seconds, length - seconds);
    if (edge >= options.RampSeconds) return 0;
    // A negative edge, which means a time outside the audio, gets the full RampFromDb.
    return options.RampFromDb * (1 - std::max(edge, 0.0) / options.RampSeconds);
}

void PassChannel(std::vector<float>& audio, double sampleRate, const ChannelOptions& options) {
    Random random(options.Seed);
    // The signal's power at its full level sets the noise, the carrier and the clicks.
    const double power = MeanPower(audio);
    // The peak is taken before any channel effect, so the click height follows the clean signal.
    double peak = 0;
    for (float x : audio) peak = std::max(peak, static_cast<double>(std::abs(x)));
    if (options.RampSeconds > 0 || options.QuietSeconds > 0) {
        const double length = static_cast<double>(audio.size()) / sampleRate;
        for (std::size_t n = 0; n < audio.size(); ++n)
            audio[n] = static_cast<float>(audio[n] * std::pow(10.0, RampGainDb(static_cast<double>(n) / sampleRate, length, options) / 20));
        const auto quiet = static_cast<std::size_t>(options.QuietSeconds * sampleRate);
        // The padding is added after the ramp, so the ramp spans only the beacon's own audio.
        audio.insert(audio.begin(), quiet, 0.0f);
        audio.insert(audio.end(), quiet, 0.0f);
    }
    if (!std::isnan(options.FmCnDb)) PassFm(audio, sampleRate, options, random);
    if (std::isfinite(options.EbN0Db)) {
        // With a ramp or padding, Eb comes from the power measured before them, so the noise suits
        // the full level. Otherwise the power is measured again, after any FM pass. For an
        // amplitude-0.5 sine (power 0.125) at 10 dB and 48 kHz, sigma comes out at 0.5.
        const double eb = (options.RampSeconds > 0 || options.QuietSeconds > 0 ? power : MeanPower(audio)) / 1200.0;
        const double n0 = eb / std::pow(10.0, options.EbN0Db / 10);
        const double sigma = std::sqrt(n0 * sampleRate / 2);
        for (float& x : audio) x = static_cast<float>(x + sigma * random.Gauss());
    }
    if (options.CarrierHz > 0) {
        // A sine of this amplitude has a mean power of power times 10^(CarrierDb/10).
        const double amplitude = std::sqrt(2 * power * std::pow(10.0, options.CarrierDb / 10));
        const double phase = 2 * Pi * random.Uniform();
        for (std::size_t n = 0; n < audio.size(); ++n)
            audio[n] = static_cast<float>(audio[n] + amplitude * std::sin(phase + 2 * Pi * options.CarrierHz * static_cast<double>(n) / sampleRate));
    }
    if (options.ClicksPerSecond > 0) {
        // Poisson arrivals; each click a pulse that decays in about 0.1 ms,
        // of either sign.
        const double decay = std::exp(-1.0 / (1e-4 * sampleRate));
        const double height = options.ClickLevel * peak;
        // Exponential gaps between clicks. Using 1 - Uniform keeps the log away from zero.
        double t = -std::log(1.0 - random.Uniform()) / options.ClicksPerSecond;
        const double length = static_cast<double>(audio.size()) / sampleRate;
        while (t < length) {
            const double sign = random.Uniform() < 0.5 ? -1 : 1;
            double v = sign * height;
            // A pulse stops once it falls below 0.1% of its height, or at the end of the audio.
            for (auto n = static_cast<std::size_t>(t * sampleRate); n < audio.size() && std::abs(v) > 1e-3 * height; ++n) {
                audio[n] = static_cast<float>(audio[n] + v);
                v *= decay;
            }
            t += -std::log(1.0 - random.Uniform()) / options.ClicksPerSecond;
        }
    }
    // Rescaling only ever lowers the level. It happens only when a carrier or clicks are present.
    if (options.CarrierHz > 0 || options.ClicksPerSecond > 0) {
        // The station sets its recording level so that the carrier or the
        // clicks do not clip.
        double loudest = 0;
        for (float x : audio) loudest = std::max(loudest, static_cast<double>(std::abs(x)));
        if (loudest > FullScale)
            for (float& x : audio) x = static_cast<float>(x * FullScale / loudest);
    }
    // DC offset and clipping come last, so they act on the level as recorded.
    for (float& x : audio) {
        double y = x + options.DcOffset;
        if (options.ClipDrive > 0) y = std::clamp(y * options.ClipDrive, -1.0, 1.0);
        x = static_cast<float>(y);
    }
}

// The frames (a header and the lines up to the next) all of whose
// characters the ramp leaves at or above the given Eb/N0.
int FramesAbove(std::string_view text, const BeaconOptions& beacon, const ChannelOptions& channel,
                std::size_t samples, double ebn0) {
    // CharacterTimes gives one start per character of text, so times[i] matches text[i].
    const std::vector<double> times = CharacterTimes(text, beacon);
    const double length = static_cast<double>(samples) / beacon.SampleRate;
    int count = 0;
    bool inFrame = false, above = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((i == 0 || text[i - 1] == '\n') && text.substr(i).starts_with("UOSAT-2")) {
            count += inFrame && above;
            inFrame = above = true;
        }
        // A character's Eb/N0 is the channel's full-level value plus the ramp's gain at that
        // character's start. Any single character below ebn0 spoils its whole frame.
        above = above && channel.EbN0Db + RampGainDb(times[i], length, channel) >= ebn0;
    }
    // The last frame has no following header to close it, so it is counted here.
    return count + (inFrame && above);
}

bool SetChannelOption(std::string_view name, double value, BeaconOptions& beacon, ChannelOptions& channel) {
    if (name == "--rate") beacon.SampleRate = value;
    else if (name == "--ebn0") channel.EbN0Db = value;
    else if (name == "--tilt") beacon.TiltDb = value;
    else if (name == "--clock") beacon.ClockError = value / 100;
    else if (name == "--dc") channel.DcOffset = value;
    else if (name == "--clip") channel.ClipDrive = value;
    else if (name == "--fm") channel.FmCnDb = value;
    else if (name == "--cn0") channel.FmCnDb = value - 10 * std::log10(15000.0);
    else if (name == "--clicks") channel.ClicksPerSecond = value;
    else if (name == "--click-level") channel.ClickLevel = value;
    else if (name == "--carrier") channel.CarrierHz = value;
    else if (name == "--carrier-db") channel.CarrierDb = value;
    else if (name == "--quiet") channel.QuietSeconds = value;
    else if (name == "--ramp") channel.RampSeconds = value;
    else if (name == "--deemph") channel.DeemphasisMicroseconds = value;
    else if (name == "--level") beacon.Amplitude = value;
    else if (name == "--gaps") beacon.CharGapChance = value;
    else if (name == "--lead") beacon.LeadSeconds = value;
    else if (name == "--seed") {
        beacon.Seed = static_cast<std::uint64_t>(value);
        // The channel seed is derived from the same value, so one --seed moves both generators,
        // while the channel's stream still differs from the beacon's.
        channel.Seed = static_cast<std::uint64_t>(value) * 7919 + 1;
    } else {
        return false;
    }
    return true;
}

bool FileFormNamed(std::string_view name, FileForm& form) {
    static constexpr std::pair<std::string_view, FileForm> names[] = {
        {"wav16", FileForm::Wav16}, {"wav8", FileForm::Wav8},       {"wavf", FileForm::WavFloat},
        {"flac", FileForm::Flac},   {"ogg", FileForm::Ogg},         {"ogg-lowest", FileForm::OggLowest},
        {"mp3", FileForm::Mp3},
        {"mp3-noxing", FileForm::Mp3NoXing}, {"mp3-id3", FileForm::Mp3Id3}, {"s16", FileForm::RawS16},
        {"u8", FileForm::RawU8},    {"f32", FileForm::RawF32},
    };
    for (const auto& [text, value] : names) {
        if (text == name) {
            form = value;
            return true;
        }
    }
    return false;
}

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

bool WriteBytes(const std::string& path, const void* data, std::size_t size, std::string& reason) {
    // The unique_ptr closes the file on early returns. The handle is released before the explicit
    // fclose, so a close error can be reported and the file is not closed twice.
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        reason = std::strerror(errno);
        return false;
    }
    // Nothing is written when the size is zero.
    if (size && std::fwrite(data, 1, size, file.get()) != size) {
        reason = std::strerror(errno);
        return false;
    }
    if (std::fclose(file.release()) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    return true;
}

bool WriteSndfile(const std::string& path, const std::vector<float>& audio, int rate, int format, int channels,
                  std::string& reason, double quality = -1) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        reason = sf_strerror(nullptr);
        return false;
    }
    // Samples beyond -1..1 are clipped, not wrapped.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    // Quality is set only when it is 0 or more, and only OggLowest passes a value (0.0).
    if (quality >= 0) sf_command(file, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
    // In blocks: libvorbis does not take a whole recording in one call.
    const auto frames = static_cast<sf_count_t>(audio.size() / static_cast<std::size_t>(channels));
    bool ok = true;
    for (sf_count_t at = 0; at < frames && ok; at += 4096) {
        const sf_count_t n = std::min<sf_count_t>(4096, frames - at);
        // Offsets and counts here are in frames. The pointer offset is multiplied by channels
        // because the samples are interleaved.
        ok = sf_writef_float(file, audio.data() + at * channels, n) == n;
    }
    if (!ok) reason = sf_strerror(file);
    // sf_close is called whether or not writing failed. The result is true only when both the
    // writing and the close succeed.
    return sf_close(file) == 0 && ok;
}

bool WriteMp3(const std::string& path, const std::vector<float>& audio, int rate, int channels, bool xing, bool id3,
              std::string& reason) {
    lame_global_flags* lame = lame_init();
    if (!lame) {
        reason = "lame_init failed";
        return false;
    }
    lame_set_num_channels(lame, channels);
    lame_set_in_samplerate(lame, rate);
    lame_set_out_samplerate(lame, rate);
    lame_set_mode(lame, channels == 1 ? MONO : STEREO);
    // Constant bitrate at 64 kbps.
    lame_set_VBR(lame, vbr_off);
    lame_set_brate(lame, 64);
    lame_set_quality(lame, 5);
    lame_set_bWriteVbrTag(lame, xing ? 1 : 0);
    if (id3) {
        id3tag_init(lame);
        id3tag_add_v2(lame);
        id3tag_v2_only(lame);
        id3tag_set_title(lame, "UO-11 pass");
        id3tag_set_artist(lame, "station");
    }
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        reason = "lame_init_params failed";
        return false;
    }
    std::vector<unsigned char> mp3;
    std::vector<unsigned char> buffer(1 << 16);
    const auto frames = audio.size() / static_cast<std::size_t>(channels);
    std::vector<float> left(frames), right(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        left[i] = audio[i * static_cast<std::size_t>(channels)];
        // For mono, channels - 1 is 0, so right is a copy of left. For more channels, only the
        // first and last are encoded.
        right[i] = audio[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(channels - 1)];
    }
    constexpr std::size_t Block = 4096;
    for (std::size_t at = 0; at < frames; at += Block) {
        const auto n = static_cast<int>(std::min(Block, frames - at));
        const int got = lame_encode_buffer_ieee_float(lame, left.data() + at, right.data() + at, n, buffer.data(),
                                                      static_cast<int>(buffer.size()));
        if (got < 0) {
            lame_close(lame);
            reason = "lame_encode_buffer failed";
            return false;
        }
        mp3.insert(mp3.end(), buffer.begin(), buffer.begin() + got);
    }
    // Flushing emits the encoder's remaining buffered frames.
    const int got = lame_encode_flush(lame, buffer.data(), static_cast<int>(buffer.size()));
    if (got > 0) mp3.insert(mp3.end(), buffer.begin(), buffer.begin() + got);
    if (xing) {
        // The tag frame goes where lame kept room for it: the first frame
        // after the ID3v2 tag, if any.
        const std::size_t tagSize = lame_get_lametag_frame(lame, buffer.data(), buffer.size());
        std::size_t at = 0;
        if (mp3.size() >= 10 && std::memcmp(mp3.data(), "ID3", 3) == 0)
            at = 10 + ((mp3[6] & 0x7Fu) << 21 | (mp3[7] & 0x7Fu) << 14 | (mp3[8] & 0x7Fu) << 7 | (mp3[9] & 0x7Fu));
        // The tag frame is copied in only when it fits inside the encoded data.
        if (tagSize > 0 && at + tagSize <= mp3.size()) std::memcpy(mp3.data() + at, buffer.data(), tagSize);
    }
    lame_close(lame);
    return WriteBytes(path, mp3.data(), mp3.size(), reason);
}

}  // namespace

bool WriteRecording(const std::string& path, const std::vector<float>& audio, int sampleRate, FileForm form,
                    std::string& reason, int channels) {
    switch (form) {
        case FileForm::Wav16: return WriteSndfile(path, audio, sampleRate, SF_FORMAT_WAV | SF_FORMAT_PCM_16, channels, reason);
        case FileForm::Wav8: return WriteSndfile(path, audio, sampleRate, SF_FORMAT_WAV | SF_FORMAT_PCM_U8, channels, reason);
        case FileForm::WavFloat: return WriteSndfile(path, audio, sampleRate, SF_FORMAT_WAV | SF_FORMAT_FLOAT, channels, reason);
        case FileForm::Flac: return WriteSndfile(path, audio, sampleRate, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, channels, reason);
        case FileForm::Ogg: return WriteSndfile(path, audio, sampleRate, SF_FORMAT_OGG | SF_FORMAT_VORBIS, channels, reason);
        case FileForm::OggLowest:
            return WriteSndfile(path, audio, sampleRate, SF_FORMAT_OGG | SF_FORMAT_VORBIS, channels, reason, 0.0);
        case FileForm::Mp3: return WriteMp3(path, audio, sampleRate, channels, true, false, reason);
        case FileForm::Mp3NoXing: return WriteMp3(path, audio, sampleRate, channels, false, false, reason);
        case FileForm::Mp3Id3: return WriteMp3(path, audio, sampleRate, channels, true, true, reason);
        case FileForm::RawS16: {
            std::vector<unsigned char> bytes(audio.size() * 2);
            for (std::size_t i = 0; i < audio.size(); ++i) {
                // Scaled by 32767, clamped to the int16 range, then rounded. The bytes are written
                // low byte first.
                const auto v = static_cast<std::int16_t>(std::lround(std::clamp(audio[i] * 32767.0, -32768.0, 32767.0)));
                const auto u = static_cast<std::uint16_t>(v);
                bytes[2 * i] = static_cast<unsigned char>(u & 0xFFu);
                bytes[2 * i + 1] = static_cast<unsigned char>(u >> 8);
            }
            return WriteBytes(path, bytes.data(), bytes.size(), reason);
        }
        case FileForm::RawU8: {
            std::vector<unsigned char> bytes(audio.size());
            for (std::size_t i = 0; i < audio.size(); ++i)
                bytes[i] = static_cast<unsigned char>(std::lround(std::clamp(audio[i] * 127.0 + 128.0, 0.0, 255.0)));
            return WriteBytes(path, bytes.data(), bytes.size(), reason);
        }
        case FileForm::RawF32: {
            std::vector<unsigned char> bytes(audio.size() * 4);
            for (std::size_t i = 0; i < audio.size(); ++i) {
                std::uint32_t u = 0;
                std::memcpy(&u, &audio[i], 4);
                // The float's bit pattern is written low byte first, which makes the file
                // little-endian on any host.
                for (int b = 0; b < 4; ++b) bytes[4 * i + static_cast<std::size_t>(b)] = static_cast<unsigned char>(u >> (8 * b));
            }
            return WriteBytes(path, bytes.data(), bytes.size(), reason);
        }
    }
    // Reached only for a FileForm value that matches none of the cases above.
    reason = "unknown form";
    return false;
}

}  // namespace orbilog::modem::sim
