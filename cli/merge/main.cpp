// orbilog-merge: several captures of one UoSAT-2 (UO-11) pass, raw logs or
// recordings of the beacon, merged field by field into one raw log.

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "Console.h"
#include "Messages.h"
#include "OrbilogVersion.h"
#include "merge/Capture.h"
#include "merge/MergeLog.h"
#include "merge/RecordingCapture.h"
#include "merge/SourcesTable.h"
#include "modem/Sniff.h"
#include "output/OutputWriter.h"
#include "telemetry/LogFile.h"
#include "telemetry/LogInput.h"

namespace {

// The text printed for --help and, through UsageError, after a usage mistake. ORBILOG_VERSION is
// joined in by string-literal concatenation, so it is fixed when the program is built.
constexpr const char* kUsage =
    "Usage: orbilog-merge [-o LOG [--sources]] CAPTURE...\n"
    "       orbilog-merge --help | --version\n"
    "\n"
    "Merges several captures of one pass of UoSAT-2 (UO-11), from stations or\n"
    "receivers that heard it at once, into one raw log, as orbilog-decode reads\n"
    "it. A CAPTURE is a raw log, or a recording of the beacon (WAV, FLAC, Ogg,\n"
    "AIFF or MP3, known by its content), which is demodulated; a CAPTURE of - is\n"
    "a log on standard input. After -- an argument is a CAPTURE.\n"
    "\n"
    "Frames are matched by their stamps (where a stamp is damaged, by their order\n"
    "and their fields), rows by their channel digit. Each field is the copy that\n"
    "passes its check; where passing copies disagree it is written so that it\n"
    "fails. Where two or more captures are recordings, the soft decisions of\n"
    "their copies of a field are added up, and a field none of them got alone may\n"
    "come out passing. A frame only one capture holds is kept.\n"
    "\n"
    "  -o LOG       write the merged log to LOG instead of standard output\n"
    "  --sources    also write LOG.sources, a CSV table of the capture that gave\n"
    "               each field: frame,stamp,channel,source,check, source being\n"
    "               the CAPTURE as given or \"combined\"\n"
    "  --help       this text\n"
    "  --version    the version: orbilog-merge " ORBILOG_VERSION "\n"
    "\n"
    "  orbilog-merge -o pass.raw --sources north.wav south.flac club.raw\n"
    "\n"
    "Exit status: 0 when the captures were merged, 1 when one cannot be read or\n"
    "decoded or holds no frame header (a line on standard error for each, and\n"
    "nothing is written) or the log cannot be written, 2 for wrong usage.\n";

constexpr std::string_view Program = "orbilog-merge";

// Every usage mistake goes through here, so the message, the program's name and kUsage are always
// passed together; main returns what this gives as the exit status.
int UsageError(std::string_view message) { return orbilog::cli::UsageError(Program, message, kUsage); }

// One CAPTURE as read before merging. ReadInput fills Recording and Log, and a non-empty Problem
// keeps the capture out of every later step.
struct Input {
    std::string Name;  // as given
    bool Recording = false;
    std::string Log;   // a log's bytes
    // The reason the capture could not be read; it stays empty while the capture can still be
    // merged.
    std::string Problem;
};

// Reads a log whole, or tells a recording by its first bytes.
void ReadInput(Input& input) {
    std::string reason;
    std::unique_ptr<orbilog::ByteSource> source;
    if (input.Name == orbilog::StandardInputName) {
        source = std::make_unique<orbilog::StandardInput>();
    } else {
        source = orbilog::OpenLogFile(input.Name, reason);
        if (!source) {
            input.Problem = reason;
            return;
        }
    }
    // A recording is told by its first bytes and read by the demodulator.
    const bool mayBeRecording = input.Name != orbilog::StandardInputName;
    // Standard input is never sniffed, so it is always read as a log. Other inputs are read in 64
    // KiB blocks, each appended to Log, until a read gives zero bytes.
    std::string block(1 << 16, '\0');
    for (;;) {
        const std::int64_t got = source->Read(block.data(), block.size(), reason);
        if (got < 0) {
            input.Problem = reason;
            return;
        }
        if (got > 0) input.Log.append(block.data(), static_cast<std::size_t>(got));
        // The sniff runs at most twice: on the first non-empty block, when Log holds exactly what
        // was just read, and at the end. For example, a first read of 100 bytes that is not a
        // recording, then 500 more, then 0: the second read is not sniffed (600 ≠ 500), but the
        // end is, on the first 4096 bytes.
        const bool sniffNow = mayBeRecording && (got == 0 || input.Log.size() == static_cast<std::size_t>(got));
        if (sniffNow && orbilog::modem::LooksLikeRecording(std::string_view(input.Log).substr(0, 4096))) {
            input.Recording = true;
            // The bytes are dropped and reading stops. A recording is later demodulated from its
            // name, so only the flag is kept.
            input.Log.clear();
            return;
        }
        if (got == 0) return;
    }
}

// Writes text to path through a file beside it that takes path's name only
// when all is written, so that a failure leaves nothing behind.
bool WriteFile(const std::string& path, std::string_view text) {
    namespace fs = std::filesystem;
    // The partial file is LOG with ".orbilog-merge-partial" appended, in LOG's own folder.
    fs::path partial(path);
    partial += ".orbilog-merge-partial";
    std::FILE* file = std::fopen(partial.string().c_str(), "wb");
    if (!file) {
        std::cerr << "orbilog-merge: " << path << ": " << std::generic_category().message(errno) << "\n";
        return false;
    }
    orbilog::output::OutputWriter out(file);
    out.Put(text);
    const bool written = out.Flush();
    const bool closed = std::fclose(file) == 0;
    std::error_code error;
    // The rename is tried only when writing and closing both succeeded; std::filesystem::rename
    // replaces any existing LOG.
    if (written && closed) fs::rename(partial, fs::path(path), error);
    // The reason shown is the writer's error if writing failed, else the rename's error, else the
    // one fclose left in errno.
    if (!written || !closed || error) {
        std::cerr << "orbilog-merge: write error: "
                  << (!written ? out.Error() : error ? error.message() : std::generic_category().message(errno)) << "\n";
        // The result of removing the partial file is not reported.
        fs::remove(partial, error);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const std::vector<std::string> args = orbilog::cli::PrepareConsole(argc, argv);

    std::vector<Input> inputs;
    std::string output;
    bool sources = false, endOfOptions = false, standardInput = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // An argument is a CAPTURE when it follows "--", is "-", is empty, or does not start with
        // '-'. A "-" after "--" is a CAPTURE too, but it is not counted by the once-only rule for
        // standard input.
        if (endOfOptions || arg == "-" || arg.empty() || arg[0] != '-') {
            if (arg == "-" && !endOfOptions) {
                if (standardInput) return UsageError("standard input (-) given more than once");
                standardInput = true;
            }
            inputs.push_back({std::string(arg), false, {}, {}});
        } else if (arg == "--") {
            endOfOptions = true;
        } else if (arg == "--help") {
            return orbilog::cli::Print(Program, kUsage);
        } else if (arg == "--version") {
            return orbilog::cli::Print(Program, "orbilog-merge " ORBILOG_VERSION "\n");
        } else if (arg == "-o") {
            // -o takes the next argument as LOG even when it starts with '-', so "-o --sources"
            // names a log "--sources". Only a missing or empty next argument is refused.
            if (i + 1 >= args.size() || args[i + 1].empty()) return UsageError("-o needs a LOG");
            if (!output.empty()) return UsageError("-o given more than once");
            output = args[++i];
        } else if (arg == "--sources") {
            sources = true;
        } else {
            return UsageError("unknown option " + std::string(arg));
        }
    }
    if (inputs.empty()) return UsageError("no CAPTURE given");
    if (sources && output.empty()) return UsageError("--sources needs -o LOG: the table is written beside the log");

    // Every capture that cannot be merged is named, each on its line.
    bool failed = false;
    // Every capture is read before any failure ends the run, so one run names every unreadable
    // capture instead of stopping at the first.
    for (Input& input : inputs) {
        ReadInput(input);
        if (!input.Problem.empty()) {
            std::cerr << "orbilog-merge: " << input.Name << ": " << input.Problem << "\n";
            failed = true;
        }
    }

    // names holds every CAPTURE in the order given. Merging happens only when none failed, and
    // then each input became one capture, so names[i] labels captures[i] in the sources table.
    std::vector<std::string> names, recordingPaths, recordingNames;
    for (const Input& input : inputs) {
        names.push_back(input.Name);
        if (input.Recording && input.Problem.empty()) {
            recordingPaths.push_back(input.Name);
            recordingNames.push_back(input.Name);
        }
    }
    // All recordings are demodulated in one call, in the order of the inputs; the loop below takes
    // the results in that same order.
    std::vector<orbilog::merge::RecordingCapture> recordings =
        orbilog::merge::ReadRecordingCaptures(recordingPaths, recordingNames);
    std::vector<orbilog::merge::Capture> captures;
    std::size_t nextRecording = 0;
    for (const Input& input : inputs) {
        if (!input.Problem.empty()) continue;
        orbilog::merge::Capture capture;
        if (input.Recording) {
            // nextRecording steps through recordings in step with the inputs flagged Recording.
            // Both loops skip the same inputs, since a recording never carries a Problem, so each
            // recording input meets its own result.
            orbilog::merge::RecordingCapture& recording = recordings[nextRecording++];
            if (!recording.Ok) {
                std::cerr << "orbilog-merge: " << input.Name << ": " << recording.Reason << "\n";
                failed = true;
                continue;
            }
            capture = std::move(recording.Result);
        } else {
            capture = orbilog::merge::ReadCapture(input.Name, input.Log);
        }
        // A capture without any frame is refused, whether it came from a log or from a recording.
        if (capture.Frames.empty()) {
            std::cerr << "orbilog-merge: " << input.Name << ": no frame header\n";
            failed = true;
            continue;
        }
        captures.push_back(std::move(capture));
    }
    // Any failure ends the run here with status 1, before anything is written.
    if (failed) return 1;

    const orbilog::merge::MergedLog merged = orbilog::merge::MergeCaptures(captures);
    // With no -o, the merged log goes to standard output; --sources cannot be set then, since it
    // was refused above.
    if (output.empty()) return orbilog::cli::Print(Program, merged.Text);
    if (!WriteFile(output, merged.Text)) return 1;
    // The table is written only after the log was written; if the log's write fails, no table is
    // attempted.
    if (sources && !WriteFile(output + ".sources", orbilog::merge::SourcesCsv(merged, names))) return 1;
    return 0;
}
