#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FrameCapture.h"
#include "Module1.h"
#include "Sqlite.h"

namespace orbilog::cli::archive {

// A decoded log, ready to go in.
struct DecodedLog {
    std::string Path;  // as it is to be shown: UTF-8
    std::string Sha256;
    std::uint64_t Bytes = 0;
    const TelemetryStore* Store = nullptr;
    const FrameCapture* Capture = nullptr;
    bool Truncated = false;
};

// A log archived from the same path, by its size and SHA-256.
struct EarlierLog {
    std::int64_t Id = 0;
    std::uint64_t Bytes = 0;
    std::string Sha256;
};

// Adds decoded logs to an open archive, each in one write transaction.
class Writer {
public:
    explicit Writer(sqlite3* db);

    // The logs archived from path whose size is known, for a log of that path to be compared with.
    std::vector<EarlierLog> EarlierLogs(const std::string& path);

    enum class Result { Added, AlreadyThere, Replaced };
    // Adds the log unless its SHA-256 is there. The earlier logs it begins
    // with (grownFrom: logs of its path whose bytes its first bytes equal)
    // are taken out in the same transaction. Nothing of the log stays when
    // any step fails.
    Result Add(const DecodedLog& log, const std::vector<EarlierLog>& grownFrom);

private:
    void Insert(const DecodedLog& log);

    sqlite3* db_;
    Statement findSha_;
    Statement findEarlier_;
    Statement stillThere_;
    Statement removeFrames_;
    Statement removeReadings_;
    Statement removeLog_;
    Statement insertLog_;
    Statement insertFrame_;
    Statement insertReadings_;
};

}  // namespace orbilog::cli::archive
