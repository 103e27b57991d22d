#include "Archive.h"

#include <exception>
#include <memory>
#include <optional>

#include "DecodeOutput.h"
#include "LogInput.h"
#include "Module1.h"
#include "archive/Digest.h"
#include "archive/FrameCapture.h"
#include "archive/Layout.h"
#include "archive/Writer.h"

namespace orbilog::cli {
namespace {

using namespace archive;

// Reads and decodes one log, hashing its bytes on the way (and its first
// bytes up to the size of each earlier log of its path), then adds it.
// Returns false after writing its line to err when the log failed.
bool ArchiveOne(Writer& writer, TelemetryStore& store, const std::string& path, std::ostream& err) {
    const std::string shownPath = PathText(path);
    // Standard input has no path that could come back longer.
    const std::vector<EarlierLog> earlier =
        path == StandardInputName ? std::vector<EarlierLog>{} : writer.EarlierLogs(shownPath);
    std::vector<std::uint64_t> lengths;
    for (const EarlierLog& log : earlier) lengths.push_back(log.Bytes);

    StartLog(store, path);
    auto capture = std::make_unique<FrameCapture>(store);
    LogDigest digest(lengths);
    const LoadOutcome outcome =
        LoadLog(store, *capture, path, [&digest](std::string_view bytes) { digest.Update(bytes); });
    if (LoadFailed(path, outcome, err)) return false;
    capture->Finish();

    DecodedLog log;
    log.Path = shownPath;
    log.Sha256 = digest.HexDigest();
    log.Bytes = digest.Length();
    log.Store = &store;
    log.Capture = capture.get();
    log.Truncated = outcome.Result == LoadOutcome::Kind::Truncated;

    // The earlier logs of this path that this one begins with, and is longer than.
    std::vector<EarlierLog> grownFrom;
    for (std::size_t i = 0; i < earlier.size(); ++i)
        if (earlier[i].Bytes < log.Bytes && digest.PrefixDigests()[i] == earlier[i].Sha256)
            grownFrom.push_back(earlier[i]);

    switch (writer.Add(log, grownFrom)) {
        case Writer::Result::AlreadyThere:
            err << "orbilog-decode: " << path << ": already in the archive, skipped\n";
            return true;
        case Writer::Result::Replaced:
            err << "orbilog-decode: " << path << ": has grown since it was archived; the longer log replaces it\n";
            break;
        case Writer::Result::Added:
            break;
    }
    if (log.Truncated) err << "orbilog-decode: " << path << ": warning: only the first 501 frames were read\n";
    return true;
}

}  // namespace

int ArchiveLogs(const std::string& archivePath, const std::vector<std::string>& logs, std::ostream& err) {
    Database db;
    std::optional<Writer> writer;
    try {
        db = OpenArchive(archivePath);
        writer.emplace(db.get());
    } catch (const std::exception& error) {
        err << "orbilog-decode: " << archivePath << ": cannot open the archive: " << error.what() << "\n";
        return 1;
    }

    int status = 0;
    auto store = std::make_unique<TelemetryStore>();
    for (const std::string& path : logs) {
        try {
            if (!ArchiveOne(*writer, *store, path, err)) status = 1;
        } catch (const std::exception& error) {
            err << "orbilog-decode: " << path << ": not added to the archive: " << error.what() << "\n";
            status = 1;
        } catch (...) {
            // The log's transaction has rolled back on the way out; the next log starts clean.
            err << "orbilog-decode: " << path << ": not added to the archive\n";
            status = 1;
        }
    }
    return status;
}

}  // namespace orbilog::cli
