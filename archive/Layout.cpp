#include "archive/Layout.h"

#include <set>
#include <utility>
#include <vector>

#include "archive/Calibration.h"
#include "archive/Migrate.h"
#include "SchemaSql.h"

namespace orbilog::archive {
namespace {

enum class Found { Empty, Previous, Current, Newer, Foreign };

// How long a process waits for another that writes to the archive.
constexpr int BusyTimeoutMs = 60000;

std::vector<std::string> Columns(sqlite3* db, const char* table) {
    Statement query(db, "SELECT name FROM pragma_table_info(?1) ORDER BY cid");
    query.Bind(1, std::string_view(table));
    std::vector<std::string> names;
    while (query.Step()) names.push_back(query.Text(0));
    return names;
}

// What the database holds, read without changing it.
Found Inspect(sqlite3* db) {
    const std::int64_t version = QueryInteger(db, "PRAGMA user_version");
    std::set<std::pair<std::string, std::string>> objects;
    Statement query(db, "SELECT type, name FROM sqlite_schema WHERE name NOT LIKE 'sqlite!_%' ESCAPE '!'");
    while (query.Step()) objects.emplace(query.Text(0), query.Text(1));

    if (version > CurrentLayout) return Found::Newer;
    if (version == CurrentLayout) {
        // The tables this layout writes to, with exactly its columns.
        const std::vector<std::pair<const char*, std::vector<std::string>>> tables = {
            {"logs", {"id", "path", "sha256", "frames", "outcome", "good_values", "bad_values", "added",
                      "first_stamp", "last_stamp", "bytes"}},
            {"frames", {"log_id", "frame", "stamp", "date", "time", "d60", "d61", "d62", "d63", "d64", "d65", "d66",
                        "d67", "d68", "d69"}},
            {"readings", {"key", "log_id", "channel", "readings"}},
            {"channels", {"channel"}},
            {"calibration", {"code", "channel", "reading", "value"}}};
        for (const auto& [table, columns] : tables)
            if (!objects.contains({"table", table}) || Columns(db, table) != columns) return Found::Foreign;
        return objects.contains({"view", "samples"}) ? Found::Current : Found::Foreign;
    }
    if (version != 0) return Found::Foreign;
    if (objects.empty()) return Found::Empty;

    // The layout before user_version was kept: exactly these objects and columns.
    const std::set<std::pair<std::string, std::string>> previous = {
        {"table", "logs"}, {"table", "frames"}, {"index", "frames_by_stamp"},
        {"table", "channel_values"}, {"index", "channel_values_by_log"}, {"view", "samples"}};
    const std::vector<std::string> logs = {"id", "path", "sha256", "frames", "outcome", "good_values", "bad_values",
                                           "added"};
    const std::vector<std::string> frames = {"log", "frame", "date", "time", "stamp", "d60", "d61", "d62",
                                             "d63", "d64", "d65", "d66", "d67", "d68", "d69"};
    const std::vector<std::string> channelValues = {"log", "channel", "series"};
    if (objects == previous && Columns(db, "logs") == logs && Columns(db, "frames") == frames &&
        Columns(db, "channel_values") == channelValues)
        return Found::Previous;
    return Found::Foreign;
}

void Refuse(Found found) {
    if (found == Found::Newer) throw ArchiveError("made by a newer orbilog-decode (its layout is unknown here)");
    if (found == Found::Foreign) throw ArchiveError("not an Orbilog archive");
}

// Switching to WAL takes the database for itself a moment, and SQLite does
// not wait for that through the busy timeout: wait here, as long.
void UseWriteAheadLog(sqlite3* db) {
    for (int waited = 0;; waited += 50) {
        const int code = sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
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

    sqlite3* raw = nullptr;
    const int code = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    Database db(raw);
    if (code != SQLITE_OK) throw ArchiveError(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(code));
    sqlite3_busy_timeout(raw, BusyTimeoutMs);
    sqlite3_extended_result_codes(raw, 1);
    // A refused database in WAL mode is not even checkpointed on close.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    Found found;
    {
        Transaction look(raw, "BEGIN");
        found = Inspect(raw);
    }
    Refuse(found);
    if (found == Found::Empty) Execute(raw, "PRAGMA page_size = 16384");
    UseWriteAheadLog(raw);
    Execute(raw, "PRAGMA synchronous = NORMAL; PRAGMA cache_size = -32768");
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

    if (found != Found::Current) {
        // Another process may have created or upgraded it meanwhile: look again as the one writer.
        Transaction change(raw);
        found = Inspect(raw);
        Refuse(found);
        if (found == Found::Empty) {
            Execute(raw, SchemaSql);
            FillCalibration(raw);
            Execute(raw, "PRAGMA user_version = 2");
        } else if (found == Found::Previous) {
            MigrateFromPrevious(raw);
            Execute(raw, "PRAGMA user_version = 2");
        }
        change.Commit();
    }
    return db;
}

}  // namespace orbilog::archive
