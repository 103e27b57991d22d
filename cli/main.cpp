// orbilog-decode: decodes raw UoSAT-2 telemetry logs without a window and
// prints the result as JSON or CSV, adds them to an SQLite archive, or
// follows one log as it grows.

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#ifdef ORBILOG_WITH_ARCHIVE
#include "ArchiveLogs.h"
#endif
#include "Console.h"
#include "DecodeLogs.h"
#include "Follow.h"
#include "Messages.h"
#include "OrbilogVersion.h"
#include "output/OutputWriter.h"
#include "telemetry/LogInput.h"
#ifdef ORBILOG_WITH_RECORDINGS
#include "DemodProcess.h"
#endif

namespace {

// Printed by --help and after usage errors. The exit statuses it lists are those returned by main
// and the functions it calls.
constexpr const char* kUsage =
    "Usage: orbilog-decode [--csv] LOG...\n"
    "       orbilog-decode --sqlite ARCHIVE.db LOG...\n"
    "       orbilog-decode --follow LOG\n"
    "       orbilog-decode --help | --version\n"
    "\n"
    "Decodes raw UoSAT-2 (UO-11) telemetry logs and prints the result. A LOG may\n"
    "also be a recording of the beacon (WAV, FLAC, Ogg, AIFF or MP3, told by its\n"
    "content), decoded as the log orbilog-demod makes of it: the one named by\n"
    "ORBILOG_DEMOD (an absolute path), else the one beside orbilog-decode or in\n"
    "its installed folder, never one found on PATH; one that writes nothing for\n"
    "ORBILOG_DEMOD_TIMEOUT seconds (1800 unless set) is stopped. A LOG of - is\n"
    "standard input; after -- every argument is a LOG. At most one of --csv,\n"
    "--sqlite and --follow is given, and that one once. A path that is not UTF-8\n"
    "is written with each such byte, and each backslash, as \\xHH.\n"
    "\n"
    "  (default)  one JSON object: frame count, frame times, status field texts,\n"
    "             calibrated values of the 60 analog channels per frame (null where\n"
    "             a channel has no value), digital status words and status points;\n"
    "             with several logs, one such object per line (JSON Lines)\n"
    "  --csv      the frames as CSV: frame, time, one column per analog channel;\n"
    "             with several logs, a first column log names the log of each row\n"
    "  --sqlite ARCHIVE.db\n"
    "             add the logs to an SQLite archive, created when missing; a log\n"
    "             whose bytes are already there is skipped; the run ends with\n"
    "             \"ARCHIVE.db: N added, M already there, K could not be read\"\n"
    "  --follow   read LOG as it grows and write JSON Lines, one object per frame\n"
    "             header and per decoded row, until SIGINT, SIGTERM or SIGHUP;\n"
    "             a LOG of - is followed to the end of standard input\n"
    "  --help     this text\n"
    "  --version  the version: orbilog-decode " ORBILOG_VERSION "\n"
    "\n"
    "Exit status: 0 when every log was read (a warning on standard error when one\n"
    "was cut after 501 frames), 1 when any cannot be read, holds no frame header,\n"
    "or cannot be written, 2 for wrong usage. With --follow: 0 when ended by a\n"
    "signal or at the end of standard input, 1 when LOG shrinks, is rewritten,\n"
    "removed or replaced (after every row written to it before was printed),\n"
    "cannot be read, or output cannot be written or its reader has gone.\n";

constexpr std::string_view Program = "orbilog-decode";

int UsageError(std::string_view message) { return orbilog::cli::UsageError(Program, message, kUsage); }

// ChosenBy views an element of args, which lives until main returns, longer than the options are
// used.
struct Options {
    enum class Mode { Json, Csv, Sqlite, Follow };
    Mode Chosen = Mode::Json;
    // Also tells whether any mode option has been met, since JSON is the mode left when none is
    // given.
    std::string_view ChosenBy;  // the option that chose the mode, empty for JSON
    std::string Archive;
    std::vector<std::string> Logs;
};

// Takes the mode an option asks for; an empty text when it is the first,
// else the usage error: an option given twice, or two modes at once.
std::string ChooseMode(Options& options, Options::Mode mode, std::string_view option) {
    // The option is compared first, so "--csv --csv" reports "--csv given more than once", while
    // "--csv --follow" reports "--csv and --follow cannot be used together".
    if (options.ChosenBy == option) return std::string(option) + " given more than once";
    if (!options.ChosenBy.empty())
        return std::string(options.ChosenBy) + " and " + std::string(option) + " cannot be used together";
    options.Chosen = mode;
    options.ChosenBy = option;
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    // The writer does its own buffering: every write to standard output is
    // checked where it happens.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    // Binary streams on Windows, so that line ends stay exactly as written
    // (LF in JSON, CR LF in CSV), and the arguments in UTF-8.
    const std::vector<std::string> args = orbilog::cli::PrepareConsole(argc, argv);

    Options options;
    bool endOfOptions = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // "-", an empty argument, anything not starting with '-', and every argument after "--" is
        // taken as a LOG.
        if (endOfOptions || arg == "-" || arg.empty() || arg[0] != '-') {
            options.Logs.emplace_back(arg);
        } else if (arg == "--") {
            endOfOptions = true;
        } else if (arg == "--help") {
            return orbilog::cli::Print(Program, kUsage);
        } else if (arg == "--version") {
            return orbilog::cli::Print(Program, "orbilog-decode " ORBILOG_VERSION "\n");
        } else if (arg == "--csv" || arg == "--follow" || arg == "--sqlite") {
            // The mode is chosen before ARCHIVE is read, so a conflict is reported ahead of a
            // missing ARCHIVE.
            const Options::Mode mode = arg == "--csv"      ? Options::Mode::Csv
                                       : arg == "--follow" ? Options::Mode::Follow
                                                           : Options::Mode::Sqlite;
            if (const std::string conflict = ChooseMode(options, mode, arg); !conflict.empty())
                return UsageError(conflict);
            if (mode == Options::Mode::Sqlite) {
                if (i + 1 == args.size()) return UsageError("--sqlite needs an ARCHIVE");
                // The next argument is taken as ARCHIVE even when it begins with '-'.
                options.Archive = args[++i];
            }
        } else {
            return UsageError("unknown option " + std::string(arg));
        }
    }
    // Checked only after every argument, so an unknown option or --help anywhere on the line takes
    // precedence.
    if (options.Logs.empty()) return UsageError("no LOG given");

#ifdef ORBILOG_WITH_RECORDINGS
    // Only builds with recordings get an opener. Elsewhere opener stays null, and it is passed on
    // as null.
    const orbilog::cli::DemodProcessOpener recordings;
    const orbilog::SourceOpener* opener = &recordings;
#else
    const orbilog::SourceOpener* opener = nullptr;
#endif

    if (options.Chosen == Options::Mode::Sqlite) {
#ifdef ORBILOG_WITH_ARCHIVE
        return orbilog::cli::ArchiveLogs(options.Archive, options.Logs, std::cerr, opener);
#else
        // Status 2, as for wrong usage.
        std::cerr << "orbilog-decode: --sqlite: this build has no SQLite archive\n";
        return 2;
#endif
    }

    if (options.Chosen == Options::Mode::Follow) {
        // The other modes have already been ruled out by ChooseMode, so only the count of LOGs is
        // left to check.
        if (options.Logs.size() != 1) return UsageError("--follow takes exactly one LOG");
        // A recording is refused before FollowLog runs, with a message that points to piping
        // orbilog-demod instead.
        if (orbilog::OpenerRecognises(opener, options.Logs.front())) {
            std::cerr << "orbilog-decode: " << options.Logs.front()
                      << ": a recording cannot be followed; follow what orbilog-demod makes of it: "
                         "orbilog-demod RECORDING | orbilog-decode --follow -\n";
            return 1;
        }
        return orbilog::cli::FollowLog(options.Logs.front(), stderr, orbilog::cli::CatchStopSignals());
    }

    // Used only for the JSON and CSV modes, because the archive and follow modes have already
    // returned.
    orbilog::output::OutputWriter out(stdout);
    const int status = orbilog::cli::DecodeLogs(
        options.Logs, options.Chosen == Options::Mode::Csv ? orbilog::cli::OutputForm::Csv : orbilog::cli::OutputForm::Json,
        out, std::cerr, opener, [&] {
#ifdef ORBILOG_WITH_RECORDINGS
            // Calls Abandon on the recordings opener. In builds without recordings, this callback
            // does nothing.
            recordings.Abandon();
#endif
        });
    // The writer's state and the status from DecodeLogs both go to Finish, which gives the exit
    // status.
    return orbilog::cli::Finish(Program, out, status);
}
