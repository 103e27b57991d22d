#pragma once

// The archive's layout: its version, how an archive is recognised, the key
// a channel's readings are kept under, the form they are kept in, and every
// statement that reads or writes the archive. Schema.sql, built into the
// program, creates the tables; the statements here match it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "archive/Sqlite.h"

namespace orbilog::archive {

// The layout this program writes, kept in PRAGMA user_version.
inline constexpr int CurrentLayout = 3;

// What a database is to this program, told from its version, its objects and
// their columns, without changing it.
enum class Found {
    Empty,     // no tables: an archive is made there
    Layout1,   // the layout before user_version was kept, with or without objects of the user's
    Layout2,   // layout 2: read as it is, brought up to date when a log is added
    Current,   // an archive of CurrentLayout
    Newer,     // a later layout, unknown here
    Foreign,   // a database of something else
};
Found Inspect(sqlite3* db);

// Objects the user added to an archive (indexes, views, triggers of their
// own), in the order they were made: a layout's upgrade takes them out of
// its way and makes them again.
struct UserObject {
    std::string Type;
    std::string Name;
    std::string Sql;
};
std::vector<UserObject> UserObjects(sqlite3* db);

// The blocks a log's digests are taken at: every BlockBytes bytes, each cut
// to its first DigestBytes bytes (see Schema.sql).
inline constexpr std::size_t BlockBytes = 4096;
inline constexpr std::size_t DigestBytes = 8;

// Why a database of this kind is refused; empty for one this program can use.
std::string Refusal(Found found);

// A channel's readings of a log are one row, under this key: a log's
// readings are one range of keys. (Schema.sql checks the same.)
constexpr std::int64_t ReadingKey(std::int64_t logId, int channel) { return 64 * logId + channel; }
constexpr std::int64_t FirstReadingKey(std::int64_t logId) { return ReadingKey(logId, 0); }
constexpr std::int64_t LastReadingKey(std::int64_t logId) { return ReadingKey(logId, 63); }

// The calibration row of a channel and reading. (The samples view builds the same.)
constexpr std::int64_t CalibrationCode(int channel, int reading) { return 64 * std::int64_t{reading} + channel; }

// A channel's readings of a log as the archive keeps them: two bytes per
// frame, the UTF-8 form of code point 128 + reading, so that SQL reads one
// back with unicode(substr(readings, 2 * frame + 1, 2)) - 128. A frame
// without a value holds MissingReading, for which no calibration row exists.
inline constexpr int MissingReading = 2047 - 128;
// The readings of a log of frames frames, every one missing.
std::string MissingReadings(int frames);
// Puts reading (0..999, or MissingReading) in as frame's.
void PutReading(std::string& readings, std::size_t frame, int reading);
// Frame's reading, or MissingReading when the readings end before it.
int ReadingAt(const std::string& readings, std::size_t frame);

// The statements, by what they do.
namespace sql {

// Making and recognising the archive.
inline constexpr const char* UserObjects =
    "SELECT type, name, sql FROM sqlite_schema WHERE type IN ('index', 'view', 'trigger') AND sql IS NOT NULL "
    "AND name NOT IN ('frames_by_stamp', 'channel_values_by_log', 'samples', 'logs_by_path', "
    "'logs_by_first_stamp', 'logs_by_head_digest') ORDER BY rowid";
inline constexpr const char* Objects = "SELECT type, name FROM sqlite_schema WHERE name NOT LIKE 'sqlite!_%' ESCAPE '!'";
// Every object that has its own SQL, in the order made: what a copy of the layout alone is made from.
inline constexpr const char* SchemaObjects =
    "SELECT name, sql FROM sqlite_schema WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite!_%' ESCAPE '!' ORDER BY rowid";
inline constexpr const char* HasStatistics = "SELECT count(*) FROM sqlite_schema WHERE name = 'sqlite_stat1'";
inline constexpr const char* MakeStatistics = "ANALYZE sqlite_schema";
// The user's own tables, beside the layouts' (and SQLite's).
inline constexpr const char* UserTables =
    "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite!_%' ESCAPE '!' "
    "AND name NOT IN ('logs', 'frames', 'readings', 'channels', 'calibration', 'channel_values') ORDER BY rowid";
inline constexpr const char* ForeignKeys = "SELECT \"table\", \"to\" FROM pragma_foreign_key_list(?1)";
inline constexpr const char* TableExists = "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = ?1";
inline constexpr const char* ColumnExists = "SELECT count(*) FROM pragma_table_info(?1) WHERE name = ?2";
// Renaming a table makes SQLite check every view and trigger against the
// tables (so that it could rename them too): one that names a table or
// column that is not there fails, "error in trigger NAME: no such column:
// NEW.log". The table is a scratch one, gone again after.
inline constexpr const char* FitCheckTable = "CREATE TABLE orbilog_fit_check (x)";
inline constexpr const char* FitCheck = "ALTER TABLE orbilog_fit_check RENAME TO orbilog_fit_checked";
inline constexpr const char* FitChecked = "DROP TABLE orbilog_fit_checked";
inline constexpr const char* Columns = "SELECT name FROM pragma_table_info(?1) ORDER BY cid";
inline constexpr const char* Version = "PRAGMA user_version";
inline constexpr const char* SetVersion = "PRAGMA user_version = 3";
inline constexpr const char* NewPageSize = "PRAGMA page_size = 16384";
inline constexpr const char* WriteAheadLog = "PRAGMA journal_mode = WAL";
// The write-ahead log is cut back to 64 MiB whenever it starts over.
inline constexpr const char* WriterSettings =
    "PRAGMA synchronous = NORMAL; PRAGMA cache_size = -32768; PRAGMA journal_size_limit = 67108864";
inline constexpr const char* SecondConnectionSettings = "PRAGMA synchronous = NORMAL";
inline constexpr const char* ReadOnly = "PRAGMA query_only = 1";
inline constexpr const char* InsertCalibration =
    "INSERT INTO calibration (code, channel, reading, value) VALUES (?1, ?2, ?3, ?4)";

// Adding logs.
inline constexpr const char* FindSha = "SELECT 1 FROM logs WHERE sha256 = ?1";
// A log's earlier, shorter self: by its absolute path, or by the path as
// given for one archived before paths were kept absolute.
inline constexpr const char* FindGrown =
    "SELECT id FROM logs WHERE (path = ?1 OR path = ?4) AND bytes = ?2 AND sha256 = ?3 ORDER BY id";
inline constexpr const char* SizesOfPath =
    "SELECT DISTINCT bytes FROM logs WHERE (path = ?1 OR path = ?2) AND bytes IS NOT NULL";
// Logs that a shorter one may be the start of: the same first block, longer.
inline constexpr const char* FindLonger =
    "SELECT id, path, block_digests FROM logs WHERE head_digest = ?1 AND bytes > ?2 ORDER BY id";
inline constexpr const char* FramesOfLog =
    "SELECT frame, stamp, date, time, d60, d61, d62, d63, d64, d65, d66, d67, d68, d69 FROM frames "
    "WHERE log_id = ?1 AND frame < ?2 ORDER BY frame";
// Foreign keys stay off (checking them costs a search per row): a log is
// taken out with its rows by hand.
inline constexpr const char* RemoveFrames = "DELETE FROM frames WHERE log_id = ?1";
inline constexpr const char* RemoveReadings = "DELETE FROM readings WHERE key BETWEEN ?1 AND ?2";
inline constexpr const char* RemoveLog = "DELETE FROM logs WHERE id = ?1";
inline constexpr const char* InsertLog =
    "INSERT INTO logs (path, sha256, frames, outcome, good_values, bad_values, first_stamp, last_stamp, bytes, "
    "given_path, head_digest, block_digests, log_text) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)";
// A log that replaces its shorter self keeps its id.
inline constexpr const char* ReplaceLog =
    "UPDATE logs SET path = ?1, sha256 = ?2, frames = ?3, outcome = ?4, good_values = ?5, bad_values = ?6, "
    "first_stamp = ?7, last_stamp = ?8, bytes = ?9, given_path = ?10, head_digest = ?11, block_digests = ?12, "
    "log_text = ?13, added = strftime('%Y-%m-%dT%H:%M:%SZ', 'now') WHERE id = ?14";
inline constexpr const char* InsertFrame =
    "INSERT INTO frames (log_id, frame, stamp, date, time, d60, d61, d62, d63, d64, d65, d66, d67, d68, d69) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15)";
inline constexpr const char* InsertReadings = "INSERT INTO readings (key, log_id, channel, readings) VALUES (?1, ?2, ?3, ?4)";

// Reading passes and trends.
inline constexpr const char* Passes =
    "SELECT id, path, frames, good_values, bad_values, first_stamp, last_stamp FROM logs "
    "ORDER BY first_stamp IS NULL, first_stamp, id";
inline constexpr const char* LogCount = "SELECT count(*) FROM logs";
inline constexpr const char* LogIds = "SELECT id FROM logs ORDER BY id";
// Through the stamp index, which holds log id and frame too: in trend
// order, without touching the frames' rows.
inline constexpr const char* StampedFrames =
    "SELECT stamp, log_id, frame FROM frames WHERE stamp IS NOT NULL ORDER BY stamp, log_id, frame";
inline constexpr const char* Calibration = "SELECT channel, reading, value FROM calibration";
inline constexpr const char* ReadingsByKey = "SELECT readings FROM readings WHERE key = ?1";
inline constexpr const char* PassFrames =
    "SELECT frame, coalesce(date, strftime('%d.%m.%Y', stamp, 'unixepoch')), "
    "coalesce(time, strftime('%H:%M:%S', stamp, 'unixepoch')) FROM frames WHERE log_id = ?1 ORDER BY frame";
inline constexpr const char* PassReadings = "SELECT channel, readings FROM readings WHERE key BETWEEN ?1 AND ?2";

// Bringing layout 2 up to date: four columns, and an index for one.
inline constexpr const char* FromLayout2 =
    "ALTER TABLE logs ADD COLUMN given_path TEXT; ALTER TABLE logs ADD COLUMN head_digest BLOB; "
    "ALTER TABLE logs ADD COLUMN block_digests BLOB; ALTER TABLE logs ADD COLUMN log_text TEXT; "
    "UPDATE logs SET given_path = path; "
    "CREATE INDEX logs_by_head_digest ON logs (head_digest); "
    "INSERT INTO sqlite_stat1 (tbl, idx, stat) VALUES ('logs', 'logs_by_head_digest', '1000 1');";

// Bringing layout 1 up to date: its tables are renamed out of the way, the
// schema made, and their rows moved over. The renames leave the user's
// foreign keys naming logs and frames, which then name the new tables.
inline constexpr const char* SetPreviousAside =
    "DROP VIEW samples; DROP INDEX frames_by_stamp; DROP INDEX channel_values_by_log; "
    "PRAGMA legacy_alter_table = ON; "
    "ALTER TABLE logs RENAME TO logs_v1; ALTER TABLE frames RENAME TO frames_v1; "
    "ALTER TABLE channel_values RENAME TO channel_values_v1; "
    "PRAGMA legacy_alter_table = OFF;";
inline constexpr const char* MovePreviousLogs =
    "INSERT INTO logs (id, path, sha256, frames, outcome, good_values, bad_values, added, given_path) "
    "SELECT id, path, sha256, frames, outcome, good_values, bad_values, added, path FROM logs_v1";
inline constexpr const char* PreviousFrames =
    "SELECT log, frame, date, time, d60, d61, d62, d63, d64, d65, d66, d67, d68, d69 FROM frames_v1";
inline constexpr const char* CalibrationByReading = "SELECT channel, reading, value FROM calibration ORDER BY reading DESC";
inline constexpr const char* PreviousValues =
    "SELECT c.log, c.channel, l.frames, j.key, j.value FROM channel_values_v1 AS c "
    "JOIN logs_v1 AS l ON l.id = c.log CROSS JOIN json_each(c.series) AS j "
    "WHERE j.type <> 'null' ORDER BY c.log, c.channel";
inline constexpr const char* DropPrevious =
    "DROP TABLE channel_values_v1; DROP TABLE frames_v1; DROP TABLE logs_v1; "
    "UPDATE logs SET first_stamp = (SELECT min(stamp) FROM frames WHERE log_id = logs.id), "
    "last_stamp = (SELECT max(stamp) FROM frames WHERE log_id = logs.id);";

}  // namespace sql

}  // namespace orbilog::archive
