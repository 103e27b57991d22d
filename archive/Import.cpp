#include "archive/Import.h"

#include <exception>
#include <filesystem>
#include <system_error>
#include <memory>
#include <unordered_set>

#include "archive/ArchivedSizes.h"
#include "archive/Checkpointer.h"
#include "archive/Digest.h"
#include "archive/FrameCapture.h"
#include "archive/Layout.h"
#include "archive/Open.h"
#include "archive/Prepare.h"
#include "archive/Writer.h"
#include "telemetry/LoadAhead.h"
#include "telemetry/LogInput.h"
#include "telemetry/PathText.h"
#include "telemetry/Telemetry.h"

namespace orbilog::archive {
namespace {

// One log read, decoded and hashed, ready to go in; or why it is not.
struct ArchiveLoad {
    std::unique_ptr<TelemetryStore> Store = std::make_unique<TelemetryStore>();
    std::string ShownPath;  // where it is, absolute, as the archive keeps it (PathText)
    std::string GivenPath;  // as given, as the archive keeps it
    std::string BlockDigests;
    std::string Text;  // a recording's log text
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
        GivenPath.clear();
        BlockDigests.clear();
        Text.clear();
        Capture.reset();
        Outcome = {};
        Sha256.clear();
        Bytes = 0;
        Prefixes.clear();
        Error = nullptr;
    }
};

// Where the log at path is, as an absolute path without "." or ".."
// parts, so that one file is one path however it was named; standard input
// stays "-".
std::string AbsolutePath(const std::string& path) {
    if (path == StandardInputName) return path;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

// Reads and decodes one log, hashing its bytes on the way, and its first
// bytes up to each of earlierSizes.
void LoadForArchive(ArchiveLoad& load, const std::string& path, const std::vector<std::uint64_t>& earlierSizes,
                    const SourceOpener* opener) {
    StartNewLog(*load.Store, path);
    load.Capture = std::make_unique<FrameCapture>(*load.Store);
    LogDigest digest(earlierSizes, BlockBytes, DigestBytes);
    // A recording's log exists only as the text made from it: kept.
    const bool recording = OpenerRecognises(opener, path);
    load.Outcome = LoadLog(
        *load.Store, *load.Capture, path,
        [&](std::string_view bytes) {
            digest.Update(bytes);
            if (recording) load.Text.append(bytes);
        },
        opener);
    if (load.Outcome.Result != LoadOutcome::Kind::Complete && load.Outcome.Result != LoadOutcome::Kind::Truncated)
        return;
    load.Capture->Finish();
    PrepareLog(*load.Store, *load.Capture, load.Prepared);
    load.Sha256 = digest.HexDigest();
    load.Bytes = digest.Length();
    load.BlockDigests = digest.BlockDigests();
    for (std::size_t i = 0; i < earlierSizes.size(); ++i)
        if (!digest.PrefixDigests()[i].empty()) load.Prefixes.push_back({earlierSizes[i], digest.PrefixDigests()[i]});
}

// Adds a loaded log, unless its load failed.
LogResult AddLoaded(Writer& writer, const ArchiveLoad& load) {
    if (load.Error) std::rethrow_exception(load.Error);
    LogResult result;
    if (const std::string failure = LoadFailure(load.Outcome); !failure.empty()) {
        result.Notes.push_back(failure);
        return result;
    }

    DecodedLog log;
    log.Path = load.ShownPath;
    log.GivenPath = load.GivenPath;
    log.BlockDigests = load.BlockDigests;
    log.Text = load.Text;
    log.Sha256 = load.Sha256;
    log.Bytes = load.Bytes;
    log.Store = load.Store.get();
    log.Capture = load.Capture.get();
    log.Prepared = &load.Prepared;
    log.Truncated = load.Outcome.Result == LoadOutcome::Kind::Truncated;

    const Writer::Result added = writer.Add(log, load.Prefixes);
    switch (added.Outcome) {
        case Writer::Result::Kind::AlreadyThere:
            result.Result = LogResult::Kind::AlreadyThere;
            result.Notes.emplace_back("already in the archive, skipped");
            return result;
        case Writer::Result::Kind::StartOfOther:
            result.Result = LogResult::Kind::AlreadyThere;
            result.Notes.push_back("is the start of a log already in the archive (" + added.Path + "), skipped");
            return result;
        case Writer::Result::Kind::Replaced:
            result.Result = LogResult::Kind::Replaced;
            result.Notes.emplace_back("has grown since it was archived; the longer log replaces it");
            break;
        case Writer::Result::Kind::Added:
            result.Result = LogResult::Kind::Added;
            break;
    }
    if (log.Truncated) result.Notes.push_back(CutNote(load.Outcome));
    return result;
}

}  // namespace

void ImportLogs(const std::string& archivePath, const std::vector<std::string>& logs,
                const std::function<void(std::size_t index, const LogResult& result)>& done,
                const std::function<bool()>& cancelled, const SourceOpener* opener) {
    Database db = OpenArchive(archivePath);
    Writer writer(db.get());
    ArchivedSizes sizes(archivePath);
    Checkpointer checkpointer(archivePath, db.get());  // goes before the database closes

    // Log i + 1 is read, decoded and hashed while log i is written.
    std::unordered_set<std::string> seen;  // the loading thread's own
    LoadAhead<ArchiveLoad> loads(logs.size(), [&](ArchiveLoad& load, std::size_t i, LoadAhead<ArchiveLoad>& self) {
        load.Clear();
        const std::string& path = logs[i];
        try {
            load.ShownPath = PathText(AbsolutePath(path));
            load.GivenPath = PathText(path);
            // A path given again may have grown in between: its earlier log goes in first, so
            // that this one is hashed at its size. Standard input has no path that comes back.
            std::vector<std::uint64_t> earlierSizes;
            if (path != StandardInputName) {
                if (!seen.insert(path).second && !self.WaitUntilUsed(i)) return;
                earlierSizes = sizes.Of(load.ShownPath, load.GivenPath);
            }
            LoadForArchive(load, path, earlierSizes, opener);
        } catch (...) {
            load.Error = std::current_exception();
        }
    });

    for (std::size_t i = 0; i < logs.size(); ++i) {
        if (cancelled && cancelled()) break;
        LogResult result;
        try {
            result = AddLoaded(writer, loads.Get(i));
        } catch (const std::exception& error) {
            result = {LogResult::Kind::Failed, {std::string("not added to the archive: ") + error.what()}};
        } catch (...) {
            // The log's transaction has rolled back on the way out; the next log starts clean.
            result = {LogResult::Kind::Failed, {"not added to the archive"}};
        }
        loads.Done(i);
        done(i, result);
    }
}

}  // namespace orbilog::archive
