#pragma once

#include "archive/Sqlite.h"

namespace orbilog::archive {

// Brings an archive of the layout before user_version was kept (values as a
// JSON array per log and channel, stamps as text) to the current layout.
// Runs inside the caller's transaction; log ids and SHA-256s stay. A value
// that no reading of its channel gives fails it with ArchiveError.
void MigrateFromPrevious(sqlite3* db);

}  // namespace orbilog::archive
