#pragma once

#include <string>

#include "archive/Sqlite.h"

namespace orbilog::archive {

// Opens the archive at path for adding logs, creating it when missing or
// empty, and brings an archive of an older layout up to date in one
// transaction. A database of a newer layout, or one that is not an Orbilog
// archive, is refused with ArchiveError before anything in it changes (its
// journal mode included).
Database OpenArchive(const std::string& path);

// Opens an archive for queries only, which change nothing in it.
Database OpenForReading(const std::string& path);

// Opens any database to look at it, without a lock, a journal or anything
// else written beside it.
Database OpenUnchanged(const std::string& path);

}  // namespace orbilog::archive
