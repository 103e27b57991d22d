// orbilog-decode: decodes a raw UoSAT-2 telemetry log without a window and
// prints the result as JSON or CSV.

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Console.h"
#include "DecodeOutput.h"

namespace {

constexpr const char* kUsage =
    "Usage: orbilog-decode [--csv] LOG\n"
    "       orbilog-decode --help\n"
    "\n"
    "Decodes a raw UoSAT-2 (UO-11) telemetry log and prints the result.\n"
    "\n"
    "  (default)  one JSON object: frame count, frame times, status field texts,\n"
    "             calibrated values of the 60 analog channels per frame (null where\n"
    "             a channel has no value), digital status words and status points\n"
    "  --csv      the frames as CSV: frame, time, one column per analog channel\n"
    "  --help     this text\n"
    "\n"
    "Exit status: 0 when the log was read (a warning on standard error when it was\n"
    "cut after 501 frames), 1 when it cannot be read or holds no frame header,\n"
    "2 for wrong usage.\n";

int UsageError(std::string_view message) {
    std::cerr << "orbilog-decode: " << message << "\n\n" << kUsage;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    bool csv = false;
    bool endOfOptions = false;
    std::string path;
    bool havePath = false;
    const std::vector<std::string> args = orbilog::cli::PrepareConsole(argc, argv);
    for (const std::string& given : args) {
        const std::string_view arg = given;
        if (!endOfOptions && arg == "--help") {
            std::cout << kUsage;
            return 0;
        }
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
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
