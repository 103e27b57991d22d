// orbilog-decode: decodes a raw UoSAT-2 telemetry log without a window and
// prints the result as JSON or CSV.

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "CheckedOutput.h"
#include "DecodeOutput.h"
#include "OrbilogVersion.h"

namespace {

constexpr const char* kUsage =
    "Usage: orbilog-decode [--csv] LOG\n"
    "       orbilog-decode --help | --version\n"
    "\n"
    "Decodes a raw UoSAT-2 (UO-11) telemetry log and prints the result.\n"
    "\n"
    "  (default)  one JSON object: frame count, frame times, status field texts,\n"
    "             calibrated values of the 60 analog channels per frame (null where\n"
    "             a channel has no value), digital status words and status points\n"
    "  --csv      the frames as CSV: frame, time, one column per analog channel\n"
    "  --help     this text\n"
    "  --version  the version: orbilog-decode " ORBILOG_VERSION "\n"
    "\n"
    "Exit status: 0 when the log was read (a warning on standard error when it was\n"
    "cut after 501 frames), 1 when it cannot be read or holds no frame header or\n"
    "when the output cannot be written, 2 for wrong usage.\n";

int UsageError(std::string_view message) {
    std::cerr << "orbilog-decode: " << message << "\n\n" << kUsage;
    return 2;
}

// Writes the text to standard output; 1, with the reason on standard error,
// when a write or the final flush fails.
int Print(std::string_view text) {
    orbilog::cli::CheckedOutput out(stdout);
    out.Write(text);
    if (out.Finish()) return 0;
    std::cerr << "orbilog-decode: write error: " << out.Failure() << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    bool csv = false;
    bool endOfOptions = false;
    std::string path;
    bool havePath = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!endOfOptions && arg == "--help") return Print(kUsage);
        if (!endOfOptions && arg == "--version") return Print("orbilog-decode " ORBILOG_VERSION "\n");
        if (!endOfOptions && arg == "--csv") {
            csv = true;
        } else if (!endOfOptions && arg == "--") {
            endOfOptions = true;
        } else if (!endOfOptions && arg.size() > 1 && arg[0] == '-') {
            return UsageError("unknown option " + std::string(arg));
        } else if (havePath) {
            return UsageError("only one LOG may be given");
        } else {
            path = arg;
            havePath = true;
        }
    }
    if (!havePath) return UsageError("no LOG given");

    auto store = std::make_unique<orbilog::TelemetryStore>();
    orbilog::ResetTelemetry(*store);
    store->LogPath = path;
    orbilog::cli::RecordingFields fields;
    const orbilog::LoadOutcome outcome = orbilog::LoadRawLog(*store, fields, path);

    using Kind = orbilog::LoadOutcome::Kind;
    if (outcome.Result == Kind::CannotRead) {
        std::cerr << "orbilog-decode: " << path << ": " << outcome.Reason << "\n";
        return 1;
    }
    if (outcome.Result == Kind::NoFrameHeader) {
        std::cerr << "orbilog-decode: " << path << ": no frame header\n";
        return 1;
    }
    if (outcome.Result == Kind::Truncated)
        std::cerr << "orbilog-decode: " << path << ": warning: only the first 501 frames were read\n";

    const std::string text =
        csv ? orbilog::cli::DecodeCsv(*store, outcome) : orbilog::cli::DecodeJson(path, *store, fields, outcome);
    return Print(text);
}
