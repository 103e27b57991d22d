// orbilog-modem-lab: the demodulator measured in process. Each LOG (cut to
// its first FRAMES frames) is sent through the simulated channel at each
// Eb/N0 given, demodulated and scored; one line per Eb/N0 sums all logs:
//
//   ebn0 fields right wrong headers found timing-rms-bits missed extra cpu-x-realtime
//
//   orbilog-modem-lab [OPTIONS] LOG...
//     --ebn0 A,B,...   Eb/N0 points in dB (default: no noise)
//     --frames N       frames of each log (20)
//     --rate HZ --tilt DB --clock PCT --swap --discontinuous --dc X --clip D
//     --fm CN --deemph US --gaps P --level A     as orbilog-modsim
//     --posterior P --corruption C --other W --no-structure --loop-gain G
//     --no-coherent --rumble --no-bandpass --soxr Q --polarity N
//     --dump FILE      the demodulated text of the last run

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "BeaconSim.h"
#include "FieldScore.h"
#include "modem/Demodulator.h"

namespace {

using namespace orbilog::modem;

// Parses the whole view as a double and succeeds only when every character is used, so an empty
// view, "3dB" or "3 " all fail.
bool Number(std::string_view s, double& value) {
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    return error == std::errc() && end == s.data() + s.size();
}

// Reads the file as raw bytes; a file that cannot be opened hands no characters to the stream, so
// the result is an empty string.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The log up to its (frames + 1)-th header.
std::string FirstFrames(const std::string& log, int frames) {
    // at holds the position of the last header found; it is 0 only before the first search.
    std::size_t at = 0;
    for (int k = 0; k <= frames; ++k) {
        // Searching from at + 1 moves past the header just found. With headers at 100, 900 and
        // 1700 and frames = 2, the third search lands on 1700, and the log is cut there: two
        // frames and whatever comes before the first header.
        at = log.find("UOSAT-2", at == 0 ? 0 : at + 1);
        // With fewer than frames + 1 headers the whole log is kept.
        if (at == std::string::npos) return log;
    }
    return log.substr(0, at);
}

// Processor time rather than wall time, so the cpu-x-realtime column does not depend on other load
// on the machine.
double CpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

}  // namespace

int main(int argc, char** argv) {
    sim::BeaconOptions beacon;
    sim::ChannelOptions channel;
    DemodTuning tuning;
    std::vector<double> points;
    std::vector<std::string> logs;
    std::string dump;
    int frames = 20;
    bool verbose = false;
    bool calibrate = false;
    long pick = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // The following argument is read ahead for every option; the option's branch decides
        // whether to consume it.
        const std::string_view next = i + 1 < argc ? argv[i + 1] : "";
        double v = 0;
        const bool num = Number(next, v);
        if (arg == "--swap") beacon.SwapTones = true;
        else if (arg == "--discontinuous") beacon.PhaseContinuous = false;
        else if (arg == "--no-structure") tuning.RowStructure = false;
        else if (arg == "--no-coherent") tuning.Coherent = false;
        else if (arg == "--rumble") tuning.RumbleNoise = true;
        else if (arg == "--no-bandpass") tuning.BandPass = false;
        else if (arg == "--verbose") verbose = true;
        else if (arg == "--calibrate") calibrate = true;
        else if (arg == "--dump") dump = argv[++i];
        else if (arg == "--ebn0") {
            // --ebn0 always consumes the next argument, even when none of it parses.
            std::string list(next);
            ++i;
            std::size_t start = 0;
            // Using <= also checks the piece after a trailing comma. std::min turns npos into the
            // list's end, so the last piece is read. "0,3,6" gives 0, 3 and 6; in "3,,x" only 3
            // parses.
            while (start <= list.size()) {
                const std::size_t comma = std::min(list.find(',', start), list.size());
                if (Number(std::string_view(list).substr(start, comma - start), v)) points.push_back(v);
                start = comma + 1;
            }
        } else if (num && arg.starts_with("--")) {
            ++i;
            if (arg == "--frames") frames = static_cast<int>(v);
            else if (sim::SetChannelOption(arg, v, beacon, channel)) continue;
            else if (arg == "--posterior") tuning.FieldPosterior = v;
            else if (arg == "--other") tuning.OtherWeight = v;
            else if (arg == "--corruption") tuning.Corruption = v;
            else if (arg == "--loop-gain") tuning.LoopGain = v;
            else if (arg == "--soxr") tuning.ResamplerQuality = static_cast<int>(v);
            else if (arg == "--polarity") tuning.Polarity = static_cast<int>(v);
            else if (arg == "--pick") pick = static_cast<long>(v);
            else {
                // i already points at the value, so the option itself is at i - 1.
                std::fprintf(stderr, "unknown option %s\n", argv[i - 1]);
                return 2;
            }
        } else if (!arg.starts_with("--")) {
            logs.emplace_back(arg);
        } else {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    }
    if (logs.empty()) return 2;
    // An infinite Eb/N0 stands for no noise and prints as inf.
    if (points.empty()) points.push_back(std::numeric_limits<double>::infinity());

    std::printf("%6s %7s %7s %6s %5s %5s %7s %7s %6s %6s %8s\n", "ebn0", "fields", "right", "wrong", "hdrs", "found",
                "bias", "jitter", "missed", "extra", "x-real");
    for (double ebn0 : points) {
        sim::FieldScore total;
        double audioSeconds = 0, cpu = 0, squares = 0, bias = 0;
        long matched = 0, missed = 0, extra = 0;
        // The bins cover |LLR| in steps of 2. Bin 9 also collects every |LLR| of 18 or more.
        std::array<double, 10> calibrationBits{}, calibrationErrors{}, calibrationPredicted{};
        for (std::size_t l = 0; l < logs.size(); ++l) {
            if (pick >= 0 && static_cast<long>(l) != pick) continue;
            const std::string sent = FirstFrames(ReadAll(logs[l]), frames);
            sim::BeaconOptions b = beacon;
            // Each log gets its own seed so logs do not share modulator randomness. The channel
            // seed also moves with the Eb/N0 in tenths of a dB: 6.5 dB adds 65, and no noise adds
            // 0.
            b.Seed = beacon.Seed + l * 101;
            sim::ChannelOptions c = channel;
            c.EbN0Db = ebn0;
            c.Seed = channel.Seed + l * 7919 + static_cast<std::uint64_t>(std::isfinite(ebn0) ? ebn0 * 10 : 0);
            std::vector<float> audio = sim::ModulateBeacon(sent, b);
            sim::PassChannel(audio, b.SampleRate, c);
            const std::vector<double> truth = sim::CharacterTimes(sent, b);
            std::vector<double> seen;
            std::vector<DemodCharacter> seenChars;
            // The clock starts before the demodulator is built, so its setup counts as processing
            // time.
            const double t0 = CpuSeconds();
            Demodulator demod(b.SampleRate, tuning);
            demod.OnCharacter([&](const DemodCharacter& ch) {
                seen.push_back(ch.Seconds);
                seenChars.push_back(ch);
            });
            // All audio is pushed at once; Finish flushes whatever the demodulator still holds
            // before the text is taken.
            demod.Push(audio);
            demod.Finish();
            const std::string received = demod.TakeText();
            cpu += CpuSeconds() - t0;
            audioSeconds += static_cast<double>(audio.size()) / b.SampleRate;
            // The callback prints each wrong field only when --verbose is given.
            const sim::FieldScore s = sim::ScoreFields(sent, received, [&](const std::string& got, const std::string& want) {
                if (verbose) std::printf("  wrong: got %s sent %s\n", got.c_str(), want.c_str());
            });
            total.Fields += s.Fields;
            total.Right += s.Right;
            total.WrongPassing += s.WrongPassing;
            total.Headers += s.Headers;
            total.HeadersFound += s.HeadersFound;
            // The file is rewritten for every log and every Eb/N0, so only the last run's text
            // remains.
            if (!dump.empty()) {
                std::ofstream out(dump, std::ios::binary);
                out << received;
            }
            // Timing: each received character against the nearest sent one.
            const double bit = 1.0 / (1200 * (1 + b.ClockError));
            // j is kept across received characters and only moves forward. Each received time
            // steps it to the nearest sent time, which relies on both lists rising in time.
            std::size_t j = 0;
            std::vector<bool> hit(truth.size());
            for (std::size_t q = 0; q < seen.size(); ++q) {
                const double t = seen[q];
                while (j + 1 < truth.size() && std::abs(truth[j + 1] - t) < std::abs(truth[j] - t)) ++j;
                // The timing error in bits; within half a bit counts as the same character.
                const double e = (t - truth[j]) / bit;
                // In verbose mode, a character matched in time whose 7-bit value differs is
                // printed with its per-bit LLRs.
                if (verbose && std::abs(e) < 0.5 && (seenChars[q].Value != (static_cast<unsigned char>(sent[j]) & 0x7F))) {
                    std::printf("  char %zu at %.4f s: got %02x sent %02x, err %.3f bits, llr", j, truth[j], seenChars[q].Value, static_cast<unsigned char>(sent[j]), e);
                    for (float value : seenChars[q].BitLlr) std::printf(" %.1f", static_cast<double>(value));
                    std::printf("\n");
                }
                if (verbose && std::abs(e) >= 0.5) std::printf("  extra at %.4f s (nearest %zu off %.2f bits)\n", t, j, e);
                if (std::abs(e) < 0.5) {
                    // Calibration: each data and parity bit's |LLR| against whether its sign was wrong.
                    const unsigned sentValue = static_cast<unsigned char>(sent[j]) & 0x7Fu;
                    unsigned parity = 0;
                    // The parity bit is the XOR of the seven data bits.
                    for (int d = 0; d < 7; ++d) parity ^= (sentValue >> d) & 1u;
                    // Entries 1 to 7 of BitLlr are compared with the data bits, lowest first, and
                    // entry 8 with the parity bit; entry 0 is not used here.
                    for (int d = 1; d <= 8; ++d) {
                        const bool one = d <= 7 ? ((sentValue >> (d - 1)) & 1u) : parity;
                        const double llr = seenChars[q].BitLlr[static_cast<std::size_t>(d)];
                        // For example, |LLR| 5.3 / 2 = 2.65 falls in bin 2, which covers 4 to 6.
                        const auto bin = static_cast<std::size_t>(std::min(std::abs(llr) / 2, 9.0));
                        ++calibrationBits[bin];
                        // A positive LLR is read as a one; a sign that disagrees with the sent bit
                        // is an error.
                        if ((llr > 0) != one) ++calibrationErrors[bin];
                        // The error probability the LLR's size predicts: |LLR| 2 gives 1/(1 + e²)
                        // ≈ 0.119. Summed per bin, it can be compared with the errors counted.
                        calibrationPredicted[bin] += 1 / (1 + std::exp(std::abs(llr)));
                    }
                }
                // Only the first received character within half a bit of a sent one counts as
                // matched. A second match on the same sent character, or any further off, counts
                // as extra.
                if (std::abs(e) < 0.5 && !hit[j]) {
                    hit[j] = true;
                    squares += e * e;
                    bias += e;
                    ++matched;
                } else {
                    ++extra;
                }
            }
            // Sent characters that no received character matched.
            missed += static_cast<long>(std::count(hit.begin(), hit.end(), false));
        }
        // Bias is the mean timing error and jitter its RMS, both 0 when nothing matched. The last
        // column is seconds of audio per CPU second.
        std::printf("%6.2f %7ld %7ld %6ld %5ld %5ld %7.4f %7.4f %6ld %6ld %8.1f\n", ebn0, total.Fields, total.Right,
                    total.WrongPassing, total.Headers, total.HeadersFound, matched ? bias / static_cast<double>(matched) : 0.0,
                    matched ? std::sqrt(squares / static_cast<double>(matched)) : 0.0,
                    missed, extra, cpu > 0 ? audioSeconds / cpu : 0.0);
        if (calibrate) {
            std::printf("  |llr| bits errors predicted\n");
            // Each printed row is labelled with its bin's |LLR| range; the last row also holds
            // values of 18 or more.
            for (std::size_t b = 0; b < 10; ++b)
                if (calibrationBits[b] > 0)
                    std::printf("  %2zu-%-2zu %7.0f %6.0f %9.1f\n", 2 * b, 2 * b + 2, calibrationBits[b], calibrationErrors[b],
                                calibrationPredicted[b]);
        }
        // Flushing after each point lets a reader of a pipe see each line as soon as its Eb/N0 is
        // done.
        std::fflush(stdout);
    }
    return 0;
}
