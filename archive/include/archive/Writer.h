#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/FrameCapture.h"
#include "archive/Prepare.h"
#include "archive/Sqlite.h"
#include "telemetry/TelemetryStore.h"

namespace orbilog::archive {

// A decoded log, ready to go in.
struct DecodedLog {
    std::string Path;       // where it was read, absolute, as it is to be shown: UTF-8
    std::string GivenPath;  // the path as given, as it is to be shown
    std::string Sha256;
    std::string BlockDigests;  // see Layout.h: DigestBytes per whole block of BlockBytes
    std::string Text;          // the log's text, kept for a log decoded from a recording; else empty
    std::uint64_t Bytes = 0;
    const TelemetryStore* Store = nullptr;
    const FrameCapture* Capture = nullptr;
    const PreparedLog* Prepared = nullptr;
    bool Truncated = false;
};

// The SHA-256 of a log's first Bytes bytes: what the log would have been
// had it been archived while it was that long.
struct LogPrefix {
    std::uint64_t Bytes = 0;
    std::string Sha256;
};

// Adds decoded logs to an open archive, each in one write transaction.
class Writer {
public:
    explicit Writer(sqlite3* db);

    struct Result {
        enum class Kind {
            Added,
            AlreadyThere,  // the same bytes are archived
            Replaced,      // it grew from an archived log of its path, which it replaced, keeping its id
            StartOfOther,  // its bytes are the start of an archived log's
        };
        Kind Outcome = Kind::Added;
        std::int64_t Id = 0;  // the log's, or, for StartOfOther, the longer log's
        std::string Path;     // for StartOfOther: the longer log's
    };
    // Adds the log unless its SHA-256 is there, or it is the start of an
    // archived log. Logs of its path that it began as (of a size and SHA-256
    // among prefixes, shorter than it) are replaced by it in the same
    // transaction. Nothing of the log stays when any step fails.
    Result Add(const DecodedLog& log, const std::vector<LogPrefix>& prefixes);

private:
    // The archived log that this one is the start of, if any.
    bool FindLonger(const DecodedLog& log, Result& result);
    // Whether every frame of log holds only what the same frame of the
    // archived log holds: the stamp, the status words and each reading.
    bool FramesWithin(const DecodedLog& log, std::int64_t id);
    void BindLog(Statement& statement, const DecodedLog& log);
    void InsertRows(const DecodedLog& log, std::int64_t id);
    void Remove(std::int64_t id, bool withLog);

    sqlite3* db_;
    Statement findSha_;
    Statement findGrown_;
    Statement findLonger_;
    Statement framesOf_;
    Statement readingsOf_;
    Statement removeFrames_;
    Statement removeReadings_;
    Statement removeLog_;
    Statement insertLog_;
    Statement replaceLog_;
    Statement insertFrame_;
    Statement insertReadings_;
};

}  // namespace orbilog::archive
