#include "Archive.h"

#include <exception>
#include <memory>
#include <optional>
#include <unordered_set>

#include "DecodeOutput.h"
#include "LoadAhead.h"
#include "LogInput.h"
#include "Module1.h"
#include "archive/ArchivedSizes.h"
#include "archive/Checkpointer.h"
#include "archive/Digest.h"
#include "archive/FrameCapture.h"
#include "archive/Layout.h"
#include "archive/Prepare.h"
#include "archive/Writer.h"

namespace orbilog::cli {
namespace {

using namespace archive;

// One log read, decoded and hashed, ready to go in; or why it is not.
struct ArchiveLoad {
    std::unique_ptr<TelemetryStore> Store = std::make_unique<TelemetryStore>();
    std::string ShownPath;  // as the archive keeps it (PathText)
    std::unique_ptr<FrameCapture> Capture;
    PreparedLog Prepared;
    LoadOutcome Outcome;
    std::string Sha256;
    std::uint64_t Bytes = 0;
    std::vector<LogPrefix> Prefixes;  // its first bytes, at the size of each earlier log of its path
    std::exception_ptr Error;

    // Ready for the next log; the store stays, to be filled again.
    void Clear() {
        ShownPath.clear();
        Capture.reset();
        Outcome = {};
        Sha256.clear();
        Bytes = 0;
        Prefixes.clear();
        Error = nullptr;
    }
};

// Reads and decodes one log, hashing its bytes on the way, and its first
// bytes up to each of earlierSizes.
void LoadForArchive(ArchiveLoad& load, const std::string& path, const std::vector<std::uint64_t>& earlierSizes) {
    StartNewLog(*load.Store, path);
    load.Capture = std::make_unique<FrameCapture>(*load.Store);
    LogDigest digest(earlierSizes);
    load.Outcome = LoadLog(*load.Store, *load.Capture, path, [&digest](std::string_view bytes) { digest.Update(bytes); });
    if (load.Outcome.Result != LoadOutcome::Kind::Complete && load.Outcome.Result != LoadOutcome::Kind::Truncated)
        return;
    load.Capture->Finish();
    PrepareLog(*load.Store, *load.Capture, load.Prepared);
    load.Sha256 = digest.HexDigest();
    load.Bytes = digest.Length();
    for (std::size_t i = 0; i < earlierSizes.size(); ++i)
        if (!digest.PrefixDigests()[i].empty()) load.Prefixes.push_back({earlierSizes[i], digest.PrefixDigests()[i]});
}

// Adds a loaded log. Returns false after writing its line to err when the log failed.
bool AddLoaded(Writer& writer, const ArchiveLoad& load, const std::string& path, std::ostream& err) {
    if (load.Error) std::rethrow_exception(load.Error);
    if (LoadFailed(path, load.Outcome, err)) return false;

    DecodedLog log;
    log.Path = load.ShownPath;
    log.Sha256 = load.Sha256;
    log.Bytes = load.Bytes;
    log.Store = load.Store.get();
    log.Capture = load.Capture.get();
    log.Prepared = &load.Prepared;
    log.Truncated = load.Outcome.Result == LoadOutcome::Kind::Truncated;

    switch (writer.Add(log, load.Prefixes)) {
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
    std::optional<ArchivedSizes> sizes;
    std::optional<Checkpointer> checkpointer;  // goes before the database closes
    try {
        db = OpenArchive(archivePath);
        writer.emplace(db.get());
        sizes.emplace(archivePath);
        checkpointer.emplace(archivePath, db.get());
    } catch (const std::exception& error) {
        err << "orbilog-decode: " << archivePath << ": cannot open the archive: " << error.what() << "\n";
        return 1;
    }

    // Log i + 1 is read, decoded and hashed while log i is written.
    std::unordered_set<std::string> seen;  // the loading thread's own
    LoadAhead<ArchiveLoad> loads(logs.size(), [&](ArchiveLoad& load, std::size_t i, LoadAhead<ArchiveLoad>& self) {
        load.Clear();
        const std::string& path = logs[i];
        try {
            load.ShownPath = PathText(path);
            // A path given again may have grown in between: its earlier log goes in first, so
            // that this one is hashed at its size. Standard input has no path that comes back.
            std::vector<std::uint64_t> earlierSizes;
            if (path != StandardInputName) {
                if (!seen.insert(path).second && !self.WaitUntilUsed(i)) return;
                earlierSizes = sizes->Of(load.ShownPath);
            }
            LoadForArchive(load, path, earlierSizes);
        } catch (...) {
            load.Error = std::current_exception();
        }
    });

    int status = 0;
    for (std::size_t i = 0; i < logs.size(); ++i) {
        const std::string& path = logs[i];
        try {
            if (!AddLoaded(*writer, loads.Get(i), path, err)) status = 1;
        } catch (const std::exception& error) {
            err << "orbilog-decode: " << path << ": not added to the archive: " << error.what() << "\n";
            status = 1;
        } catch (...) {
            // The log's transaction has rolled back on the way out; the next log starts clean.
            err << "orbilog-decode: " << path << ": not added to the archive\n";
            status = 1;
        }
        loads.Done(i);
    }
    return status;
}

}  // namespace orbilog::cli
