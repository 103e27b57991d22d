/*
 * Runs archive::ImportLogs and writes each log's notes on err, prefixed with that log's path.
 * Every result is tallied, and a closing summary line follows.
 */
#include "ArchiveLogs.h"

#include <exception>

#include "archive/Import.h"
#include "archive/ImportCounts.h"

namespace orbilog::cli {

int ArchiveLogs(const std::string& archivePath, const std::vector<std::string>& logs, std::ostream& err,
                const SourceOpener* opener) {
    archive::ImportCounts counts;
    try {
        archive::ImportLogs(archivePath, logs, [&](std::size_t i, const archive::LogResult& result) {
            for (const std::string& note : result.Notes) err << "orbilog-decode: " << logs[i] << ": " << note << "\n";
            counts.Count(result.Result);
        }, {}, opener);
    } catch (const std::exception& error) {
        err << "orbilog-decode: " << archivePath << ": cannot open the archive: " << error.what() << "\n";
        return 1;
    }
    err << "orbilog-decode: " << archivePath << ": " << counts.Text() << "\n";
    return counts.Failed > 0 ? 1 : 0;
}

}  // namespace orbilog::cli
