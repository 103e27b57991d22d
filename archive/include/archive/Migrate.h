#pragma once

#include "archive/Layout.h"
#include "archive/Sqlite.h"

namespace orbilog::archive {

// Brings an archive of an earlier layout to the current one, inside the
// caller's transaction; log ids and SHA-256s stay, and so do the indexes,
// views and triggers the user added. Layout 1 kept values as a JSON array
// per log and channel and stamps as text: a value that no reading of its
// channel gives fails the upgrade with ArchiveError.
// A user's table whose foreign key names what the new layout has not, or
// a view or trigger that names a table or column it has not, fails it too
// (ArchiveError naming the object).
void Upgrade(sqlite3* db, Found found);

// Why the upgrade of db (found as it is) would fail for the user's objects,
// tried on an empty copy of its layout in memory, so that db is not changed
// at all; empty when it would not (or when no copy can be made).
std::string UpgradeProblem(sqlite3* db, Found found);

}  // namespace orbilog::archive
