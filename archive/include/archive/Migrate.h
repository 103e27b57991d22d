#pragma once

#include "archive/Layout.h"
#include "archive/Sqlite.h"

namespace orbilog::archive {

// Brings an archive of an earlier layout to the current one, inside the
// caller's transaction; log ids and SHA-256s stay, and so do the indexes,
// views and triggers the user added. Layout 1 kept values as a JSON array
// per log and channel and stamps as text: a value that no reading of its
// channel gives fails the upgrade with ArchiveError.
void Upgrade(sqlite3* db, Found found);

}  // namespace orbilog::archive
