/*
 * Adds logs to an archive one per ArchiveLogs call and sorts each result into failed, added or
 * already there by comparing the archive's newest log id before and after. LogsInFolder collects
 * the .raw and .txt files under a folder, in sorted order.
 */
#include "AddLogs.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "Archive.h"
#include "ArchiveRead.h"

namespace orbilog::cli {

AddLogsTally AddLogsToArchive(const std::string& archive, const std::vector<std::string>& logs,
                              const std::function<void(std::size_t done, std::size_t total)>& progress,
                              const std::function<bool()>& cancelled) {
    AddLogsTally tally;
    for (std::size_t i = 0; i < logs.size(); ++i) {
        // Cancellation is checked only between logs, so a log already started always finishes.
        if (cancelled && cancelled()) break;
        const std::int64_t before = archive::NewestLogId(archive);
        std::ostringstream notes;
        const int status = ArchiveLogs(archive, {logs[i]}, notes);
        if (status != 0)
            ++tally.Failed;
        else if (archive::NewestLogId(archive) > before)
            ++tally.Added;
        else
            ++tally.AlreadyThere;
        tally.Notes += notes.str();
        // Progress is reported after each log, as (3, 10) after the third of ten.
        if (progress) progress(i + 1, logs.size());
    }
    return tally;
}

std::vector<std::string> LogsInFolder(const std::string& folder) {
    std::vector<std::string> logs;
    std::error_code error;
    // An error ends the walk quietly, and the files found so far are returned; folders that cannot
    // be read are skipped.
    for (std::filesystem::recursive_directory_iterator it(folder, std::filesystem::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error)) {
        if (!it->is_regular_file(error)) continue;
        std::string suffix = it->path().extension().string();
        std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                       [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
        if (suffix == ".raw" || suffix == ".txt") logs.push_back(it->path().string());
    }
    std::sort(logs.begin(), logs.end());
    return logs;
}

}  // namespace orbilog::cli
