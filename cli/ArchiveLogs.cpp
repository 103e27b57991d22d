#include "ArchiveLogs.h"

#include <exception>

#include "archive/Import.h"

namespace orbilog::cli {

int ArchiveLogs(const std::string& archivePath, const std::vector<std::string>& logs, std::ostream& err,
                const SourceOpener* opener) {
    int status = 0;
    try {
        archive::ImportLogs(archivePath, logs, [&](std::size_t i, const archive::LogResult& result) {
            for (const std::string& note : result.Notes) err << "orbilog-decode: " << logs[i] << ": " << note << "\n";
            if (result.Result == archive::LogResult::Kind::Failed) status = 1;
        }, {}, opener);
    } catch (const std::exception& error) {
        err << "orbilog-decode: " << archivePath << ": cannot open the archive: " << error.what() << "\n";
        return 1;
    }
    return status;
}

}  // namespace orbilog::cli
