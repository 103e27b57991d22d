#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "telemetry/LogInput.h"

namespace orbilog::archive {

// What became of one log given to the archive.
struct LogResult {
    enum class Kind {
        Added,         // new to the archive
        Replaced,      // a longer form of an archived log of its path, which it replaced
        AlreadyThere,  // its bytes were archived before: skipped
        Failed,        // it could not be read, held no frame header, or could not be written
    };
    Kind Result = Kind::Failed;
    // What there is to say of it, a line each, without the log's name: why it
    // failed, that it was skipped or replaced, that it was cut after 501 frames.
    std::vector<std::string> Notes;
};

// Adds the logs to the SQLite archive at archivePath, creating it when
// missing, one transaction per log, in the order given, and tells done(i,
// result) after each. While one log is written the next is read, decoded and
// hashed on a second thread. cancelled, when given, is asked before each log:
// once it says so, the logs not yet added are left out. A log that fails
// leaves nothing of itself behind. Throws ArchiveError, before any log, when
// the archive cannot be opened or is refused.
// A file that opener recognises (a recording) goes in as the log text it
// gives, which the archive keeps, under the file's path.
void ImportLogs(const std::string& archivePath, const std::vector<std::string>& logs,
                const std::function<void(std::size_t index, const LogResult& result)>& done,
                const std::function<bool()>& cancelled = {}, const SourceOpener* opener = nullptr);

}  // namespace orbilog::archive
