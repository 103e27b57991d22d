#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "telemetry/LogInput.h"

namespace orbilog::cli {

// orbilog-decode --sqlite: adds the logs to the archive at archivePath and
// writes a line on err for each thing there is to say of a log (skipped,
// replaced, cut, or why it failed). Returns the exit status: 1 when the
// archive cannot be opened or any log failed, else 0.
int ArchiveLogs(const std::string& archivePath, const std::vector<std::string>& logs, std::ostream& err,
                const SourceOpener* opener = nullptr);

}  // namespace orbilog::cli
