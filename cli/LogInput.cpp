#include "LogInput.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "LogFile.h"

namespace orbilog::cli {
namespace {

// Feeds the parser from read(buffer, size, reason), which gives the count
// read, 0 at the end or -1 on failure, until the end.
template <typename Read>
LoadOutcome LoadStream(TelemetryStore& store, StatusFields& fields, Read read, std::size_t blockSize,
                       const std::function<void(std::string_view)>& seen) {
    RawLogParser parser(store, fields);
    fields.SetBusy(true);
    const std::unique_ptr<char[]> block(new char[blockSize]);
    bool feeding = true;
    // After a 502nd frame header nothing more is decoded; the rest is still
    // read when its bytes are wanted.
    while (feeding || seen) {
        std::string reason;
        const std::int64_t got = read(block.get(), blockSize, reason);
        if (got < 0) {
            LoadOutcome failed;
            failed.Result = LoadOutcome::Kind::CannotRead;
            failed.Reason = reason;
            parser.Abandon();
            fields.SetBusy(false);
            return failed;
        }
        if (got == 0) break;
        const std::string_view bytes(block.get(), static_cast<std::size_t>(got));
        if (seen) seen(bytes);
        if (feeding) feeding = parser.Feed(bytes);
    }
    const LoadOutcome outcome = parser.Finish();
    fields.SetBusy(false);
    return outcome;
}

}  // namespace

LoadOutcome LoadLog(TelemetryStore& store, StatusFields& fields, const std::string& path,
                    const std::function<void(std::string_view)>& seen) {
    if (path == StandardInputName) {
        // Standard input carries the log's bytes as they are (binary on Windows, see Console.h).
        const auto readInput = [](char* buffer, std::size_t size, std::string& reason) -> std::int64_t {
            errno = 0;
            const std::size_t got = std::fread(buffer, 1, size, stdin);
            if (got == 0 && std::ferror(stdin)) {
                reason = errno != 0 ? std::strerror(errno) : "read error";
                return -1;
            }
            return static_cast<std::int64_t>(got);
        };
        return LoadStream(store, fields, readInput, 1 << 16, seen);
    }
    if (!seen) return LoadRawLog(store, fields, path);

    // A file whose bytes are wanted too is read here, once for both, through
    // the same opening rules as the library's reader: regular files only.
    std::string reason;
    const std::unique_ptr<LogFile> file = OpenLogFile(path, reason);
    if (!file) {
        LoadOutcome failed;
        failed.Result = LoadOutcome::Kind::CannotRead;
        failed.Reason = reason;
        return failed;
    }
    // One block sized to the file when it is small.
    const auto blockSize = static_cast<std::size_t>(std::clamp<std::uint64_t>(file->Size() + 1, 4096, 1 << 20));
    const auto readFile = [&file](char* buffer, std::size_t size, std::string& why) {
        return file->Read(buffer, size, why);
    };
    return LoadStream(store, fields, readFile, blockSize, seen);
}

void StartLog(TelemetryStore& store, const std::string& path) {
    ResetTelemetry(store);
    store.DigitalWords = {};
    store.CurrentFrame = 0;
    store.LogPath = path;
}

bool LoadFailed(const std::string& path, const LoadOutcome& outcome, std::ostream& err) {
    switch (outcome.Result) {
        case LoadOutcome::Kind::CannotRead:
            err << "orbilog-decode: " << path << ": " << outcome.Reason << "\n";
            return true;
        case LoadOutcome::Kind::NoFrameHeader:
            err << "orbilog-decode: " << path << ": no frame header\n";
            return true;
        case LoadOutcome::Kind::Complete:
        case LoadOutcome::Kind::Truncated:
            return false;
    }
    return false;
}

}  // namespace orbilog::cli
