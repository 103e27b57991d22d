#pragma once

#include <string>

#include "archive/Sqlite.h"

namespace orbilog::archive {

// The layout this program writes, kept in PRAGMA user_version.
inline constexpr int CurrentLayout = 2;

// Opens the archive at path, creating it when missing or empty, and brings
// an archive of an older layout up to date in one transaction. A database
// of a newer layout, or one that is not an Orbilog archive, is refused with
// ArchiveError before anything in it changes (its journal mode included).
Database OpenArchive(const std::string& path);

}  // namespace orbilog::archive
