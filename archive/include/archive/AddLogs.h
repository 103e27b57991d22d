#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "telemetry/LogInput.h"

namespace orbilog::archive {

// How adding logs to an archive went, log by log.
struct AddLogsTally {
    int Added = 0;        // new to the archive (a grown log that replaced its shorter self among them)
    int AlreadyThere = 0; // the same bytes were archived before
    int Failed = 0;       // could not be read or written
    std::string Notes;    // a line for each thing there is to say of a log ("PATH: reason"), the reasons among them
    std::string Refused;  // why the archive itself was refused; then no log was tried
};

// Adds the logs one at a time exactly as orbilog-decode --sqlite does,
// telling progress(done, total) after each. cancelled is asked before each
// log; once it says so, the logs not yet begun are left out. An archive that
// cannot be opened, or is refused, leaves every log untried and says why.
AddLogsTally AddLogsToArchive(const std::string& archive, const std::vector<std::string>& logs,
                              const std::function<void(std::size_t done, std::size_t total)>& progress,
                              const std::function<bool()>& cancelled, const SourceOpener* opener = nullptr);

// The logs in a folder and its sub-folders: files ending in .raw or .txt
// (in any case), by path.
std::vector<std::string> LogsInFolder(const std::string& folder);

}  // namespace orbilog::archive
