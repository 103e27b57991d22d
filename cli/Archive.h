#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace orbilog::cli {

// Adds the logs to the SQLite archive at archivePath, creating it when
// missing. Each log goes in as one transaction; a log whose bytes are already
// there (same SHA-256) is skipped with a note on err. A log that cannot be
// read, holds no frame header or cannot be written gets a line on err and
// leaves nothing behind. Returns the exit status: 1 when the archive cannot
// be opened or any log failed, else 0.
int ArchiveLogs(const std::string& archivePath, const std::vector<std::string>& logs, std::ostream& err);

}  // namespace orbilog::cli
