// orbilog-demod: demodulates the audio of the UoSAT-2 (UO-11) beacon, a
// recording or raw samples from a pipe, into a raw telemetry log.

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "Console.h"
#include "Messages.h"
#include "DemodTerminal.h"
#include "telemetry/LogInput.h"
#include "OrbilogVersion.h"
#include "output/OutputWriter.h"
#include "modem/LiveSources.h"
#include "modem/Recording.h"

namespace {

constexpr const char* kUsage =
    "Usage: orbilog-demod [-o LOG] RECORDING\n"
    "       orbilog-demod --rate HZ [--format s16|u8|f32] [-o LOG] -\n"
    "       orbilog-demod --pulse [SOURCE] [-o LOG]\n"
    "       orbilog-demod --udp [ADDRESS:]PORT [-o LOG]\n"
    "       orbilog-demod --help | --version\n"
    "\n"
    "Demodulates the 1200-baud audio beacon of UoSAT-2 (UO-11) into a raw\n"
    "telemetry log, as orbilog-decode reads it. A RECORDING is WAV, FLAC, Ogg,\n"
    "AIFF or MP3, known by its content, at any sample rate from 8000 Hz; of\n"
    "several channels, their mean when they carry the same sound, else the one\n"
    "with most of its sound in the beacon's band. A RECORDING of - is raw\n"
    "samples on standard input, one channel, little-endian, at the rate given:\n"
    "each line of the log is written as it completes. After -- an argument is\n"
    "a RECORDING, - still standard input. A field the demodulator is not sure\n"
    "of is written so that it fails its check.\n"
    "\n"
    "Live, each line is written as it completes, until SIGINT, SIGTERM or\n"
    "SIGHUP ends the log: --pulse reads the sound server's SOURCE (PulseAudio,\n"
    "or PipeWire's PulseAudio side), its default source when none is named; an\n"
    "SDR program's audio arrives at a sink's monitor, such as sdr.monitor\n"
    "(pactl list short sources lists them). --udp takes the datagrams of signed\n"
    "16-bit mono samples at 48000 Hz that SDR receivers send, on PORT (7355 is\n"
    "the usual one) of 127.0.0.1, or of ADDRESS when given.\n"
    "\n"
    "  -o LOG       write the log to LOG instead of standard output\n"
    "  --rate HZ    the sample rate of raw samples on standard input\n"
    "  --format F   their form: s16 (signed 16-bit, the default), u8 or f32\n"
    "  --pulse [SOURCE]  the sound server's SOURCE, live\n"
    "  --udp [ADDRESS:]PORT  datagrams of samples, live\n"
    "  --help       this text\n"
    "  --version    the version: orbilog-demod " ORBILOG_VERSION "\n"
    "\n"
    "  rtl_fm -M fm -f 145.826M -s 48k | orbilog-demod --rate 48000 - | orbilog-decode --follow -\n"
    "  orbilog-demod --udp 7355 -o pass.raw\n"
    "\n"
    "Exit status: 0 when the audio was demodulated (live: to a stop signal; an\n"
    "Ogg or MP3 that ends before its header says is demodulated as far as it\n"
    "goes, with a warning that it was cut short), 1 when it cannot be read or\n"
    "decoded, a WAV ends before its header says, or the log cannot be written\n"
    "(a line on standard error names it and the reason; from a file, nothing\n"
    "is written then), and when a live source fails midway (the server gone:\n"
    "every line before it is written), 2 for wrong usage, 3 when the audio\n"
    "holds no beacon that could be decoded: not one frame header or row (what\n"
    "was received is written all the same, and a line on standard error says\n"
    "so).\n";

constexpr std::string_view Program = "orbilog-demod";

int UsageError(std::string_view message) { return orbilog::cli::UsageError(Program, message, kUsage); }

int Print(std::string_view text) { return orbilog::cli::Print(Program, text); }

// Names the input and the reason on standard error and gives status 1 for the caller to return.
int InputError(const std::string& path, const std::string& reason) {
    std::cerr << "orbilog-demod: " << path << ": " << reason << "\n";
    return 1;
}

// The status once the log is out: 3, said on standard error, when not one
// frame header or row came out of the audio.
constexpr int NoBeacon = 3;
// A header or a row alone is enough to count as a beacon, so status 3 comes only when both counts
// are zero.
int BeaconStatus(const std::string& path, const orbilog::modem::DemodStatistics& statistics) {
    if (statistics.Headers > 0 || statistics.Rows > 0) return 0;
    std::cerr << "orbilog-demod: " << path << ": no beacon could be decoded in the audio\n";
    return NoBeacon;
}

// Filled by main's argument loop. LiveInput, then whether Input is "-", picks the function that
// runs.
struct Options {
    enum class Live { None, Pulse, Udp };
    Live LiveInput = Live::None;
    std::string Source;      // --pulse SOURCE; empty: the default
    // Kept when --udp gives only a PORT. PortNamed replaces it when the argument has an ADDRESS:
    // part.
    std::string Address = "127.0.0.1";
    // Stays 0 unless --udp is given, since PortNamed accepts only 1 to 65535.
    int Port = 0;
    std::string Input;
    std::string Output;  // empty: standard output
    bool HasRate = false;
    // Meaningful only when HasRate is set. Its range is checked by SampleRateProblem, not while
    // the arguments are parsed.
    double Rate = 0;
    orbilog::modem::SampleFormat Format = orbilog::modem::SampleFormat::S16;
    bool HasFormat = false;
};

// A line on standard error, rewritten in place, while a long recording is
// demodulated onto a terminal.
class ProgressLine {
public:
    // Whether standard error is a terminal is decided once, here. Off a terminal, Show never
    // writes, so Clear has nothing to erase.
    explicit ProgressLine(std::string path) : path_(std::move(path)), shown_(orbilog::cli::ErrorIsTerminal()) {}
    ~ProgressLine() { Clear(); }

    // fraction of the input read; seconds of audio demodulated so far.
    void Show(double fraction, double seconds) {
        // Nothing shows for a negative fraction or during the first ShortestShown seconds of
        // audio.
        if (!shown_ || fraction < 0 || seconds < ShortestShown) return;
        const auto now = std::chrono::steady_clock::now();
        // Redraws at most every 200 ms. After Clear, written_ is false again, so the next Show
        // draws at once.
        if (written_ && now - last_ < std::chrono::milliseconds(200)) return;
        last_ = now;
        char percent[8];
        // For example, a fraction of 0.427 becomes 42. Eight characters hold any value up to 100.
        const auto end = std::to_chars(percent, percent + sizeof percent, static_cast<int>(fraction * 100)).ptr;
        // The leading \r returns to the start of the line, and no newline follows, so each call
        // overwrites the one before.
        std::cerr << "\rorbilog-demod: " << path_ << ": " << std::string_view(percent, static_cast<std::size_t>(end - percent))
                  << " %" << std::flush;
        written_ = true;
    }
    void Clear() {
        if (!written_) return;
        // \r and the ANSI erase-to-end-of-line sequence blank the progress text, so the next
        // message on standard error starts on a clean line.
        std::cerr << "\r\033[K" << std::flush;
        written_ = false;
    }

private:
    static constexpr double ShortestShown = 5;  // seconds of audio: a shorter recording shows none
    std::string path_;
    bool shown_;
    bool written_ = false;
    std::chrono::steady_clock::time_point last_;
};

// Writes text to LOG through a file beside it that takes LOG's name only when
// all is written, so that a failure leaves nothing behind.
int WriteLog(const std::string& path, std::string_view text) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    fs::path partial = target;
    // The partial file sits in the same directory as LOG, under LOG's name with a suffix, so that
    // the rename below stays inside that directory.
    partial += ".orbilog-demod-partial";
    std::FILE* file = std::fopen(partial.string().c_str(), "wb");
    if (!file) {
        std::cerr << "orbilog-demod: " << path << ": " << std::generic_category().message(errno) << "\n";
        return 1;
    }
    orbilog::output::OutputWriter out(file);
    out.Put(text);
    const bool written = out.Flush();
    // Both the writer's flush and fclose are checked, because closing the stream can still fail
    // after the text was handed over.
    const bool closed = std::fclose(file) == 0;
    std::error_code error;
    // The rename happens only once the text is fully written and closed, so LOG never holds part
    // of this log.
    if (written && closed) fs::rename(partial, target, error);
    if (!written || !closed || error) {
        std::cerr << "orbilog-demod: write error: "
                  << (!written ? out.Error() : error ? error.message() : std::generic_category().message(errno)) << "\n";
        // The removal reuses error, and its result is not looked at: status 1 is returned either
        // way.
        fs::remove(partial, error);
        return 1;
    }
    return 0;
}

// The whole log is gathered in memory and written only after DemodulateRecording succeeded, so a
// recording that fails writes no LOG. The progress callback always returns true.
int DemodulateFile(const Options& options) {
    std::string text;
    ProgressLine progress(options.Input);
    const orbilog::modem::DemodOutcome outcome = orbilog::modem::DemodulateRecording(
        options.Input, [&](std::string_view line) { text.append(line); },
        [&](double fraction, double seconds) {
            progress.Show(fraction, seconds);
            return true;
        });
    // The progress line is erased before any other message goes to standard error, so the two
    // never share a line.
    progress.Clear();
    if (!outcome.Ok) return InputError(options.Input, outcome.Reason);
    // An empty Output means standard output, written through Print.
    const int written = !options.Output.empty() ? WriteLog(options.Output, text) : Print(text);
    if (written != 0) return written;
    // After the log, as orbilog-decode says of a log cut short; it reads
    // this line to carry the cut into its own output and the archive.
    if (!outcome.CutShort.empty())
        std::cerr << "orbilog-demod: " << options.Input << ": warning: " << outcome.CutShort << "\n";
    // This runs after the log is written, so a status of 3 still leaves what was received.
    return BeaconStatus(options.Input, outcome.Statistics);
}

int DemodulateStandardInput(const Options& options) {
    namespace fs = std::filesystem;
    // The rate is checked before the output is opened, so a bad --rate creates no file.
    if (const std::string problem = orbilog::modem::SampleRateProblem(options.Rate); !problem.empty())
        return InputError("-", problem);
    std::FILE* file = stdout;
    if (!options.Output.empty()) {
        file = std::fopen(options.Output.c_str(), "wb");
        if (!file) {
            std::cerr << "orbilog-demod: " << options.Output << ": " << std::generic_category().message(errno) << "\n";
            return 1;
        }
    }
    int status = 0;
    {
        orbilog::output::OutputWriter out(file);
        orbilog::StandardInput input;
        const orbilog::modem::DemodOutcome outcome = orbilog::modem::DemodulateRawSamples(
            input, options.Rate, options.Format,
            [&](std::string_view line) {
                out.Put(line);
                // Each line is flushed as soon as it completes, so a reader downstream of the pipe
                // sees whole lines while the input still runs.
                out.Flush();  // each line as it completes
            },
            [&](double, double) { return !out.Failed(); });
        // A write failure is reported ahead of an input failure, and either one takes the place of
        // the beacon status.
        if (out.Failed() || !out.Flush()) {
            std::cerr << "orbilog-demod: write error: " << out.Error() << "\n";
            status = 1;
        } else if (!outcome.Ok) {
            status = InputError("-", outcome.Reason);
        } else {
            status = BeaconStatus("-", outcome.Statistics);
        }
    }
    if (file != stdout) {
        // Standard output is never closed here. A close failure changes only a status of 0 or 3
        // into 1.
        if (std::fclose(file) != 0 && (status == 0 || status == NoBeacon)) {
            std::cerr << "orbilog-demod: write error: " << std::generic_category().message(errno) << "\n";
            status = 1;
        }
        std::error_code error;
        // A LOG with status 3 is kept, since it holds what was received. Any other failure removes
        // the LOG file.
        if (status != 0 && status != NoBeacon) fs::remove(options.Output, error);
    }
    return status;
}

// "7355" or "192.168.1.2:7355".
bool PortNamed(const std::string& text, Options& options) {
    const std::size_t colon = text.rfind(':');
    const std::string_view port = colon == std::string::npos ? std::string_view(text) : std::string_view(text).substr(colon + 1);
    if (colon != std::string::npos) options.Address = text.substr(0, colon);
    // from_chars must use every character: "7355x" stops early and fails the end check.
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), options.Port);
    return error == std::errc() && end == port.data() + port.size() && options.Port >= 1 && options.Port <= 65535 &&
           !options.Address.empty();
}

// A live source to its end: a stop signal, or its failure. Each line goes
// out as it completes; the log is never removed, being all there is.
int DemodulateLive(const Options& options) {
    // Taken before the source's threads start, so that none of them dies of
    // a signal meant to end the log.
    std::atomic<bool> stopped = false;
    // The stop handler reads live from another thread. stopped records a signal that came before
    // any source existed.
    std::atomic<orbilog::modem::LiveSource*> live = nullptr;
    // The lambda holds stopped and live by reference, so it must be replaced with an empty stop
    // before they go out of scope.
    orbilog::cli::StopOnSignals([&] {
        stopped = true;
        if (orbilog::modem::LiveSource* s = live.load()) s->Stop();
    });
    std::string reason;
    std::unique_ptr<orbilog::modem::LiveSource> source;
    std::string name;
    if (options.LiveInput == Options::Live::Udp) {
        char port[8];
        name = options.Address + ":" +
               std::string(port, std::to_chars(port, port + sizeof port, options.Port).ptr);
        source = orbilog::modem::OpenDatagramSource(options.Address, options.Port, reason);
    } else {
        name = options.Source.empty() ? std::string("the default source") : options.Source;
        // Stays 1 when the sound server cannot be listed or the wanted source is not among those
        // listed.
        int channels = 1;
        orbilog::modem::SoundServerList list;
        std::string why;
        if (orbilog::modem::ListSoundServerSources(list, why)) {
            // With no SOURCE named, the server's default source is the one matched for its channel
            // count.
            const std::string& wanted = options.Source.empty() ? list.Default : options.Source;
            for (const auto& s : list.Sources)
                if (s.Name == wanted) channels = s.Channels;
        }
        // The empty Source is passed on as it is, so the default source is opened.
        source = orbilog::modem::OpenSoundServerSource(options.Source, channels, reason);
    }
    if (!source) {
        orbilog::cli::StopOnSignals({});
        return InputError(name, reason);
    }
    live = source.get();
    // live is published before stopped is checked. A signal that came while the source was being
    // opened found no source to stop, so it is stopped here. Any later signal finds the source
    // through live.
    if (stopped) source->Stop();

    std::FILE* file = stdout;
    if (!options.Output.empty()) {
        file = std::fopen(options.Output.c_str(), "wb");
        if (!file) {
            std::cerr << "orbilog-demod: " << options.Output << ": " << std::generic_category().message(errno) << "\n";
            return 1;
        }
    }
    int status = 0;
    {
        orbilog::output::OutputWriter out(file);
        // Rate, encoding and channels come from the opened source, not from the options, which
        // reject --rate and --format for live input.
        const orbilog::modem::LiveFormat& format = source->Format();
        const orbilog::modem::DemodOutcome outcome = orbilog::modem::DemodulateStream(
            *source, format.Rate, format.Encoding, format.Channels,
            [&](std::string_view line) {
                out.Put(line);
                out.Flush();
            },
            [&](double, double) { return !out.Failed(); });
        if (out.Failed() || !out.Flush()) {
            std::cerr << "orbilog-demod: write error: " << out.Error() << "\n";
            status = 1;
        } else if (!outcome.Ok) {
            status = InputError(name, outcome.Reason);
        }
    }
    // Cleared while stopped and live still exist, so a later signal runs no stale lambda and is
    // ignored.
    orbilog::cli::StopOnSignals({});
    // Unlike standard input, the log is never removed here, even when the close fails.
    if (file != stdout && std::fclose(file) != 0 && status == 0) {
        std::cerr << "orbilog-demod: write error: " << std::generic_category().message(errno) << "\n";
        status = 1;
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // With stdio's buffer off, a failed write shows up at the OutputWriter call that made it.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const std::vector<std::string> args = orbilog::cli::PrepareConsole(argc, argv);

    Options options;
    bool endOfOptions = false, hasInput = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        const bool more = i + 1 < args.size();
        // --pulse takes an optional SOURCE: the argument right after it, when it does not begin
        // with '-'. For example, "--pulse sdr.monitor" names a source, while "--pulse -o x" keeps
        // the default. args[i - 1] exists because Pulse can only be set once --pulse has been
        // seen.
        if (options.LiveInput == Options::Live::Pulse && options.Source.empty() && !endOfOptions &&
            args[i - 1] == "--pulse" && !arg.empty() && arg[0] != '-') {
            options.Source = arg;
        } else if (endOfOptions || arg == "-" || arg.empty() || arg[0] != '-') {
            if (hasInput) return UsageError("more than one RECORDING given");
            options.Input = arg;
            hasInput = true;
        } else if (arg == "--") {
            endOfOptions = true;
        } else if (arg == "--help") {
            return Print(kUsage);
        } else if (arg == "--version") {
            return Print("orbilog-demod " ORBILOG_VERSION "\n");
        } else if (arg == "-o") {
            if (!more) return UsageError("-o needs a LOG");
            if (!options.Output.empty()) return UsageError("-o given more than once");
            options.Output = args[++i];
            // An empty LOG is refused, because an empty Output means standard output.
            if (options.Output.empty()) return UsageError("-o needs a LOG");
        } else if (arg == "--rate") {
            if (!more) return UsageError("--rate needs HZ");
            if (options.HasRate) return UsageError("--rate given more than once");
            const std::string& text = args[++i];
            const char* begin = text.data();
            const char* end = begin + text.size();
            const auto [stop, error] = std::from_chars(begin, end, options.Rate);
            // Every character must be part of the number: "48k" stops at 'k' and is refused.
            if (error != std::errc() || stop != end) return UsageError("--rate needs a number of hertz, not " + text);
            options.HasRate = true;
        } else if (arg == "--format") {
            if (!more) return UsageError("--format needs s16, u8 or f32");
            if (options.HasFormat) return UsageError("--format given more than once");
            if (!orbilog::modem::SampleFormatNamed(args[++i], options.Format))
                return UsageError("--format needs s16, u8 or f32, not " + args[i]);
            options.HasFormat = true;
        } else if (arg == "--pulse" || arg == "--udp") {
            if (options.LiveInput != Options::Live::None) return UsageError("--pulse or --udp given more than once");
            if (arg == "--pulse") {
                options.LiveInput = Options::Live::Pulse;
                // Goes on to the next argument, so the check at the top of the loop can take it as
                // SOURCE.
                continue;
            }
            if (!more) return UsageError("--udp needs a PORT");
            options.LiveInput = Options::Live::Udp;
            if (!PortNamed(args[++i], options)) return UsageError("--udp needs [ADDRESS:]PORT, not " + args[i]);
        } else {
            return UsageError("unknown option " + std::string(arg));
        }
    }
    // Live input is handled first, and it takes no RECORDING, rate or format.
    if (options.LiveInput != Options::Live::None) {
        if (hasInput) return UsageError("--pulse and --udp take no RECORDING");
        if (options.HasRate || options.HasFormat) return UsageError("--rate and --format are for raw samples on standard input (-)");
        return DemodulateLive(options);
    }
    if (!hasInput) return UsageError("no RECORDING given");
    const bool standardInput = options.Input == "-";
    // Raw samples have no header, so their rate can only come from --rate.
    if (standardInput && !options.HasRate) return UsageError("raw samples on standard input need --rate");
    if (!standardInput && (options.HasRate || options.HasFormat))
        return UsageError("--rate and --format are for raw samples on standard input (-)");
    return standardInput ? DemodulateStandardInput(options) : DemodulateFile(options);
}
