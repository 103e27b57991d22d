#pragma once

// The archive's layout: its version, how an archive is recognised, the key
// a channel's readings are kept under, the form they are kept in, and every
// statement that reads or writes the archive. Schema.sql, built into the
// program, creates the tables; the statements here match it.

#include <cstddef>
#include <cstdint>
#include <string>

#include "archive/Sqlite.h"

namespace orbilog::archive {

// The layout this program writes, kept in PRAGMA user_version.
inline constexpr int CurrentLayout = 2;

// What a database is to this program, told from its version, its objects and
// their columns, without changing it.
enum class Found {
    Empty,     // no tables: an archive is made there
    Previous,  // the layout before user_version was kept: brought up to date when a log is added
    Current,   // an archive of CurrentLayout
    Newer,     // a later layout, unknown here
    Foreign,   // a database of something else
};
Found Inspect(sqlite3* db);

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
inline constexpr const char* Objects = "SELECT type, name FROM sqlite_schema WHERE name NOT LIKE 'sqlite!_%' ESCAPE '!'";
inline constexpr const char* Columns = "SELECT name FROM pragma_table_info(?1) ORDER BY cid";
inline constexpr const char* Version = "PRAGMA user_version";
inline constexpr const char* SetVersion = "PRAGMA user_version = 2";
inline constexpr const char* NewPageSize = "PRAGMA page_size = 16384";
inline constexpr const char* WriteAheadLog = "PRAGMA journal_mode = WAL";
inline constexpr const char* WriterSettings = "PRAGMA synchronous = NORMAL; PRAGMA cache_size = -32768";
inline constexpr const char* SecondConnectionSettings = "PRAGMA synchronous = NORMAL";
inline constexpr const char* ReadOnly = "PRAGMA query_only = 1";
inline constexpr const char* InsertCalibration =
    "INSERT INTO calibration (code, channel, reading, value) VALUES (?1, ?2, ?3, ?4)";

// Adding logs.
inline constexpr const char* FindSha = "SELECT 1 FROM logs WHERE sha256 = ?1";
inline constexpr const char* FindGrown = "SELECT id FROM logs WHERE path = ?1 AND bytes = ?2 AND sha256 = ?3";
inline constexpr const char* SizesOfPath = "SELECT DISTINCT bytes FROM logs WHERE path = ?1 AND bytes IS NOT NULL";
// Foreign keys stay off (checking them costs a search per row): a log is
// taken out with its rows by hand.
inline constexpr const char* RemoveFrames = "DELETE FROM frames WHERE log_id = ?1";
inline constexpr const char* RemoveReadings = "DELETE FROM readings WHERE key BETWEEN ?1 AND ?2";
inline constexpr const char* RemoveLog = "DELETE FROM logs WHERE id = ?1";
inline constexpr const char* InsertLog =
    "INSERT INTO logs (path, sha256, frames, outcome, good_values, bad_values, first_stamp, last_stamp, bytes) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)";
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

// Bringing the layout before up to date: its tables are renamed out of the
// way, the schema made, and their rows moved over.
inline constexpr const char* SetPreviousAside =
    "DROP VIEW samples; DROP INDEX frames_by_stamp; DROP INDEX channel_values_by_log; "
    "ALTER TABLE logs RENAME TO logs_v1; ALTER TABLE frames RENAME TO frames_v1; "
    "ALTER TABLE channel_values RENAME TO channel_values_v1;";
inline constexpr const char* MovePreviousLogs =
    "INSERT INTO logs (id, path, sha256, frames, outcome, good_values, bad_values, added) "
    "SELECT id, path, sha256, frames, outcome, good_values, bad_values, added FROM logs_v1";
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
