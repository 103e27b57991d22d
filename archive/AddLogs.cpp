/*
 * Runs an import of a list of logs into an archive and sums the results into one tally. It also
 * gathers the .raw and .txt files under a folder as such a list. For each log, the ImportLogs
 * callback bumps one counter and appends that log's notes, then reports progress as done of total.
 * An exception from the import as a whole becomes the tally's Refused text instead of leaving the
 * function.
 */
#include "archive/AddLogs.h"

#include <algorithm>
#include <filesystem>
#include <exception>
#include <system_error>

#include "archive/Import.h"

namespace orbilog::archive {

AddLogsTally AddLogsToArchive(const std::string& archive, const std::vector<std::string>& logs,
                              const std::function<void(std::size_t done, std::size_t total)>& progress,
                              const std::function<bool()>& cancelled, const SourceOpener* opener) {
    AddLogsTally tally;
    // Builds one text with a line per note: log "a.raw" with note "skipped" adds "a.raw:
    // skipped\n".
    const auto note = [&tally](const std::string& log, const std::string& text) {
        tally.Notes += log + ": " + text + "\n";
    };
    try {
        ImportLogs(
            archive, logs,
            [&](std::size_t i, const LogResult& result) {
                switch (result.Result) {
                    case LogResult::Kind::Added:
                    case LogResult::Kind::Replaced: ++tally.Added; break;
                    case LogResult::Kind::AlreadyThere: ++tally.AlreadyThere; break;
                    case LogResult::Kind::Failed: ++tally.Failed; break;
                }
                for (const std::string& text : result.Notes) note(logs[i], text);
                // i is the zero-based index of the log just handled, so the third of five logs
                // reports 3 of 5.
                if (progress) progress(i + 1, logs.size());
            },
            cancelled, opener);
    } catch (const std::exception& error) {
        // Counts and notes of logs handled before the throw stay in the returned tally.
        tally.Refused = error.what();
    }
    return tally;
}

std::vector<std::string> LogsInFolder(const std::string& folder) {
    std::vector<std::string> logs;
    std::error_code error;
    // Errors go into error instead of throwing: a failed start or step ends the walk with what was
    // found so far, and folders that may not be read are skipped.
    for (std::filesystem::recursive_directory_iterator it(folder, std::filesystem::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error)) {
        if (!it->is_regular_file(error)) continue;
        std::string suffix = it->path().extension().string();
        // Only ASCII A to Z are lowered, so ".RAW" and ".Txt" match too.
        std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                       [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
        if (suffix == ".raw" || suffix == ".txt") logs.push_back(it->path().string());
    }
    // Sorted, so the import order follows the paths and not the order the walk met them.
    std::sort(logs.begin(), logs.end());
    return logs;
}

}  // namespace orbilog::archive
