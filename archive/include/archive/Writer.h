#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/FrameCapture.h"
#include "archive/Prepare.h"
#include "telemetry/Telemetry.h"
#include "archive/Sqlite.h"

namespace orbilog::archive {

// A decoded log, ready to go in.
struct DecodedLog {
    std::string Path;  // as it is to be shown: UTF-8
    std::string Sha256;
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

    enum class Result { Added, AlreadyThere, Replaced };
    // Adds the log unless its SHA-256 is there. Logs of its path that it
    // began as (of a size and SHA-256 among prefixes, shorter than it) are
    // taken out in the same transaction. Nothing of the log stays when any
    // step fails.
    Result Add(const DecodedLog& log, const std::vector<LogPrefix>& prefixes);

private:
    void Insert(const DecodedLog& log);

    sqlite3* db_;
    Statement findSha_;
    Statement findGrown_;
    Statement removeFrames_;
    Statement removeReadings_;
    Statement removeLog_;
    Statement insertLog_;
    Statement insertFrame_;
    Statement insertReadings_;
};

}  // namespace orbilog::archive
