#include "archive/Open.h"

#include <filesystem>
#include <system_error>

#include "SchemaSql.h"
#include "archive/Calibration.h"
#include "archive/Layout.h"
#include "archive/Migrate.h"

namespace orbilog::archive {
namespace {

void Refuse(Found found) {
    if (const std::string reason = Refusal(found); !reason.empty()) throw ArchiveError(reason);
}

// Whether something stands beside the file that a writer at work makes: then
// the file alone does not tell what the database holds.
bool WriterAtWork(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(path + "-wal", error) || std::filesystem::exists(path + "-journal", error);
}

// Refuses a database this program cannot use before anything is made beside
// it: opened to write, SQLite makes a journal, or in WAL mode a log and its
// index, as soon as it reads. So the file is looked at unchanged first,
// while no writer is at work on it (one that comes meanwhile may have torn
// what was read: then the writer's look below decides).
void LookBeforeOpening(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error || size == 0 || WriterAtWork(path)) return;
    Found found = Found::Empty;
    std::string problem;
    try {
        const Database db = OpenUnchanged(path);
        Transaction look(db.get(), "BEGIN");
        found = Inspect(db.get());
        // An upgrade that cannot keep the user's objects is refused now,
        // before the switch to WAL changes the file.
        if (Refusal(found).empty()) problem = UpgradeProblem(db.get(), found);
    } catch (const ArchiveError&) {
        if (WriterAtWork(path)) return;
        throw;
    }
    if (WriterAtWork(path)) return;
    Refuse(found);
    if (!problem.empty()) throw ArchiveError(problem);
}

// Switching to WAL takes the database for itself a moment, and SQLite does
// not wait for that through the busy timeout: wait here, as long.
void UseWriteAheadLog(sqlite3* db) {
    for (int waited = 0;; waited += 50) {
        const int code = sqlite3_exec(db, sql::WriteAheadLog, nullptr, nullptr, nullptr);
        if (code != SQLITE_BUSY || waited >= BusyTimeoutMs) return Check(db, code);
        sqlite3_sleep(50);
    }
}

}  // namespace

Database OpenArchive(const std::string& path) {
    // SQLite counts the memory it holds under a process-wide mutex at every
    // allocation, which the writer and the checkpointing thread then take in
    // turn; nothing here reads the count. It can be turned off only before
    // SQLite's first use: a later call is refused and changes nothing.
    [[maybe_unused]] static const int uncounted = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);

    LookBeforeOpening(path);
    Database db = Connect(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
    sqlite3* raw = db.get();
    // SQLite opens a file it may not write for reading alone, and would make
    // the write-ahead log's files beside it, owned by whoever ran this, as
    // soon as it reads: refused before it does.
    if (sqlite3_db_readonly(raw, "main") == 1) throw ArchiveError("it may not be written (Permission denied)");
    sqlite3_extended_result_codes(raw, 1);
    // A refused database in WAL mode is not even checkpointed on close.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    Found found;
    {
        Transaction look(raw, "BEGIN");
        found = Inspect(raw);
    }
    Refuse(found);
    if (found == Found::Empty) Execute(raw, sql::NewPageSize);
    UseWriteAheadLog(raw);
    Execute(raw, sql::WriterSettings);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

    if (found != Found::Current) {
        // Another process may have created or upgraded it meanwhile: look again as the one writer.
        Transaction change(raw);
        found = Inspect(raw);
        Refuse(found);
        if (found == Found::Empty) {
            Execute(raw, SchemaSql);
            FillCalibration(raw);
            Execute(raw, sql::SetVersion);
        } else if (found != Found::Current) {
            Upgrade(raw, found);
        }
        change.Commit();
    }
    return db;
}

Database OpenForReading(const std::string& path) {
    // Read-write, so that the last one to close it cleans up after WAL, but
    // queries only; a file that may not be written is read as it is.
    Database db;
    try {
        db = Connect(FileUri(path, "mode=rw"), SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI);
    } catch (const ArchiveError&) {
        db = Connect(FileUri(path, "mode=ro"), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    }
    Execute(db.get(), sql::ReadOnly);
    return db;
}

Database OpenUnchanged(const std::string& path) {
    // Immutable: no lock, no journal, nothing written beside the file.
    return Connect(FileUri(path, "mode=ro&immutable=1"), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
}

}  // namespace orbilog::archive
