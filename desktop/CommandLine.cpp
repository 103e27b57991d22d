/*
 * Parses the desktop program's arguments into a CommandLine: help, version, a usage error, or an
 * optional LOG with --follow. The scan runs to the end, so a later --help or --version wins over
 * an earlier mistake, while only the first mistake is reported.
 */
#include "desktop/CommandLine.h"

#include <string_view>

namespace orbilog {

const char* const UsageText =
    "Usage: orbilog [--follow] [LOG]\n"
    "       orbilog --help | --version\n";

const char* const HelpText =
    "Usage: orbilog [--follow] [LOG]\n"
    "       orbilog --help | --version\n"
    "\n"
    "Shows a raw UoSAT-2 (UO-11) telemetry log: the newest value of each analog\n"
    "channel, the chart of a chosen channel over every frame, and the digital\n"
    "status points.\n"
    "\n"
    "  LOG        the log to open at start, as if it were chosen with File, Open\n"
    "  --follow   keep LOG under watch and show its rows as they are appended,\n"
    "             as File, Follow does\n"
    "  --help     this text\n"
    "  --version  the version\n";

namespace {

CommandLine Usage(std::string error) {
    CommandLine command;
    command.Action = CommandLine::Kind::Usage;
    command.Error = std::move(error);
    return command;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine command;
    std::optional<std::string> error;
    bool endOfOptions = false;
    for (const std::string& argument : arguments) {
        const std::string_view arg = argument;
        // An option is an argument before "--" that starts with '-' and has more than one
        // character. A "-" alone is a LOG path, and so is every argument after "--", even
        // "--help".
        const bool option = !endOfOptions && arg.size() > 1 && arg.starts_with('-');
        if (option && (arg == "--help" || arg == "--version")) {
            CommandLine answer;
            answer.Action = arg == "--help" ? CommandLine::Kind::Help : CommandLine::Kind::Version;
            return answer;
        }
        // After the first error, arguments are only checked for --help and --version: "orbilog a b
        // --help" gives Help, not "only one LOG".
        if (error) continue;  // a later --help still wins
        if (option && arg == "--") {
            endOfOptions = true;
        } else if (option && arg == "--follow") {
            command.Follow = true;
        } else if (option) {
            error = "unknown option " + argument;
        } else if (arg.empty()) {
            error = "the LOG is an empty text";
        } else if (command.LogPath) {
            error = "only one LOG may be given";
        } else {
            command.LogPath = argument;
        }
    }
    // --follow is checked once all arguments are seen, so it may come before or after LOG.
    if (!error && command.Follow && !command.LogPath) error = "--follow needs a LOG";
    if (error) return Usage(*error);
    return command;
}

}  // namespace orbilog
