// orbilog-modsim: the beacon's audio of a raw log, through a simulated
// channel, written as a recording; and the score of a demodulated log
// against the log that was sent. Its options: kUsage below (--help).

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>

#include "BeaconSim.h"
#include "FieldScore.h"

namespace {

using namespace orbilog::modem::sim;

// Printed to stdout with exit status 0 for a lone --help, and to stderr through Usage for any
// command line that does not parse.
constexpr const char* kUsage =
    "Usage: orbilog-modsim [OPTIONS] LOG OUT\n"
    "       orbilog-modsim --score SENT RECEIVED\n"
    "       orbilog-modsim --help\n"
    "\n"
    "Writes the beacon's audio of a raw LOG, through a simulated channel, as the\n"
    "recording OUT; with --score, prints how many fields of SENT the log\n"
    "RECEIVED has: fields right wrong-passing headers found.\n"
    "\n"
    "  --rate HZ        sample rate (48000)\n"
    "  --form FORM      wav16 wav8 wavf flac ogg ogg-lowest mp3 mp3-noxing mp3-id3 s16 u8 f32 (wav16)\n"
    "  --ebn0 DB        white noise at this Eb/N0 (none)\n"
    "  --tilt DB        the 2400 Hz tone this much stronger (weaker when negative)\n"
    "  --clock PCT      the beacon's clock this many percent fast (slow when negative)\n"
    "  --swap           tones swapped: mark 1200 Hz, space 2400 Hz\n"
    "  --discontinuous  a random phase at every change of tone\n"
    "  --dc X           DC offset (full scale 1)\n"
    "  --clip DRIVE     the audio times DRIVE, clipped at full scale\n"
    "  --fm CN          an FM link at this C/N in dB (15 kHz), de-emphasis 75 us\n"
    "  --deemph US      the de-emphasis time constant (75)\n"
    "  --level A        amplitude of the 1200 Hz tone (0.5)\n"
    "  --gaps P         chance of a short idle after any character (0)\n"
    "  --lead S         seconds of idle before the first character (0.4)\n"
    "  --cn0 DBHZ       an FM link at this C/N0 in dB-Hz\n"
    "  --clicks RATE    impulses, this many a second on average\n"
    "  --click-level X  each click's peak, times the signal's peak (10)\n"
    "  --carrier HZ     a steady carrier at this frequency\n"
    "  --carrier-db DB  the carrier this many dB above the signal's mean power (0)\n"
    "  --quiet S        seconds of noise alone before and after the signal\n"
    "  --ramp S         the signal rising from -30 dB over S seconds at its start, and falling at its end\n"
    "  --frames-above DB  also print how many frames lie wholly where the signal is at least DB Eb/N0\n"
    "  --stereo MODE    two channels: same, left (right silent), noisy (right noise only)\n"
    "  --seed S         the seed of the channel's noise\n"
    "  --help           this text\n";

// Returns 2 so that main can end with return Usage(), making 2 the exit status of every rejected
// command line.
int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

// Accepts only text that from_chars reads to its very end: "3.5" and "-6" give true, while "3.5x",
// "" and " 3" give false, as does "+3", since from_chars takes no leading plus.
bool Number(const char* text, double& value) {
    const std::string_view s(text);
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    return error == std::errc() && end == s.data() + s.size();
}

// Reads the file in binary mode, so the log's bytes, line ends included, reach the modulator or
// the scorer unchanged.
std::string ReadAll(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "--help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // The score needs exactly two paths after --score and prints the five counts of FieldScore in
    // its field order.
    if (argc == 4 && std::string_view(argv[1]) == "--score") {
        const FieldScore s = ScoreFields(ReadAll(argv[2]), ReadAll(argv[3]));
        std::printf("%ld %ld %ld %ld %ld\n", s.Fields, s.Right, s.WrongPassing, s.Headers, s.HeadersFound);
        return 0;
    }
    BeaconOptions beacon;
    ChannelOptions channel;
    FileForm form = FileForm::Wav16;
    std::string stereo;
    // NaN marks --frames-above as not given; main tests it with isnan rather than comparing
    // against a number.
    double framesAbove = std::numeric_limits<double>::quiet_NaN();
    const char* in = nullptr;
    const char* out = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Whether a value follows this argument; an option that needs one but comes last falls
        // through to the final else and gives the usage.
        const bool more = i + 1 < argc;
        double v = 0;
        if (arg == "--swap") beacon.SwapTones = true;
        else if (arg == "--discontinuous") beacon.PhaseContinuous = false;
        else if (arg == "--form" && more) {
            if (!FileFormNamed(argv[++i], form)) return Usage();
        } else if (arg == "--stereo" && more) stereo = argv[++i];
        else if (arg == "--frames-above" && more && Number(argv[i + 1], v)) {
            framesAbove = v;
            ++i;
        }
        else if (more && arg.starts_with("--") && Number(argv[i + 1], v)) {
            ++i;
            if (!SetChannelOption(arg, v, beacon, channel)) return Usage();
        } else if (!arg.starts_with("--") && !in) in = argv[i];
        else if (!arg.starts_with("--") && !out) out = argv[i];
        else return Usage();
    }
    if (!in || !out) return Usage();
    const std::string text = ReadAll(in);
    std::vector<float> audio = ModulateBeacon(text, beacon);
    // FramesAbove is given the clean audio's length, taken before PassChannel runs, and its count
    // is printed before the recording is written.
    if (!std::isnan(framesAbove)) std::printf("%d\n", FramesAbove(text, beacon, channel, audio.size(), framesAbove));
    PassChannel(audio, beacon.SampleRate, channel);
    int channels = 1;
    // Builds interleaved stereo, with sample i at 2i on the left and 2i+1 on the right; any mode
    // other than "same" or "noisy", such as "left", leaves the right channel at the zeros noise
    // was filled with.
    if (!stereo.empty()) {
        std::vector<float> two(audio.size() * 2);
        ChannelOptions quiet;
        quiet.EbN0Db = 0;
        std::vector<float> noise(audio.size(), 0.0f);
        if (stereo == "noisy") {
            // Noise only, as loud as the signal's own noise at 0 dB Eb/N0 of a full tone.
            std::vector<float> tone = ModulateBeacon("", beacon);
            // The check for an empty tone keeps the modulo away from a zero size.
            for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = tone.empty() ? 0.0f : tone[i % tone.size()];
            // The offset seed makes the right channel's noise differ from the left's.
            quiet.Seed = channel.Seed + 99;
            PassChannel(noise, beacon.SampleRate, quiet);
            for (std::size_t i = 0; i < noise.size(); ++i) noise[i] -= tone.empty() ? 0.0f : tone[i % tone.size()];
        }
        for (std::size_t i = 0; i < audio.size(); ++i) {
            two[2 * i] = audio[i];
            two[2 * i + 1] = stereo == "same" ? audio[i] : noise[i];
        }
        audio.swap(two);
        channels = 2;
    }
    std::string reason;
    // The file's rate is the sample rate rounded to an integer, so 44100.4 is written as 44100; on
    // failure the writer's reason is printed and the exit status is 1.
    if (!WriteRecording(out, audio, static_cast<int>(std::lround(beacon.SampleRate)), form, reason, channels)) {
        std::fprintf(stderr, "orbilog-modsim: %s: %s\n", out, reason.c_str());
        return 1;
    }
    return 0;
}
