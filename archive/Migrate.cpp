#include "archive/Migrate.h"

#include <array>
#include <bit>
#include <map>
#include <string>

#include "archive/Calibration.h"
#include "archive/Readings.h"
#include "SchemaSql.h"
#include "archive/Stamp.h"
#include "telemetry/ValueTable.h"

namespace orbilog::archive {
namespace {

void MoveFrames(sqlite3* db) {
    Statement old(db, "SELECT log, frame, date, time, d60, d61, d62, d63, d64, d65, d66, d67, d68, d69 FROM frames_v1");
    Statement insert(db,
                     "INSERT INTO frames (log_id, frame, stamp, date, time, d60, d61, d62, d63, d64, d65, d66, d67, "
                     "d68, d69) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15)");
    while (old.Step()) {
        const std::string date = old.Text(2), time = old.Text(3);
        const auto stamp = StampSeconds(date, time);
        insert.Bind(1, old.Integer(0)).Bind(2, old.Integer(1)).Bind(3, stamp);
        if (stamp) insert.BindNull(4).BindNull(5);
        else insert.Bind(4, date).Bind(5, time);
        // Bound texts are not copied: the words live until the row is in.
        std::array<std::string, 10> words;
        for (int w = 0; w < 10; ++w) {
            if (old.IsNull(4 + w)) {
                insert.BindNull(6 + w);
            } else {
                words[static_cast<std::size_t>(w)] = old.Text(4 + w);
                insert.Bind(6 + w, words[static_cast<std::size_t>(w)]);
            }
        }
        insert.Run();
    }
}

// Each JSON array of values becomes the readings of its log and channel,
// through the calibration table the schema has just filled.
void MoveValues(sqlite3* db) {
    std::map<std::pair<std::int64_t, std::uint64_t>, int> readingOf;
    Statement calibration(db, "SELECT channel, reading, value FROM calibration ORDER BY reading DESC");
    while (calibration.Step()) {
        // The layout before kept values only: one reading that gives the value stands for it.
        const int channel = static_cast<int>(calibration.Integer(0));
        const int reading = ReadingOf(channel, CalibratedValue(channel, static_cast<int>(calibration.Integer(1))));
        readingOf[{channel, std::bit_cast<std::uint64_t>(calibration.Real(2))}] = reading;
    }

    Statement old(db,
                  "SELECT c.log, c.channel, l.frames, j.key, j.value FROM channel_values_v1 AS c "
                  "JOIN logs_v1 AS l ON l.id = c.log CROSS JOIN json_each(c.series) AS j "
                  "WHERE j.type <> 'null' ORDER BY c.log, c.channel");
    Statement insert(db, "INSERT INTO readings (key, log_id, channel, readings) VALUES (64 * ?1 + ?2, ?1, ?2, ?3)");
    std::int64_t log = -1, channel = -1;
    std::string readings;
    const auto flush = [&] {
        if (log >= 0) insert.Bind(1, log).Bind(2, channel).BindBlob(3, readings).Run();
    };
    while (old.Step()) {
        if (old.Integer(0) != log || old.Integer(1) != channel) {
            flush();
            log = old.Integer(0);
            channel = old.Integer(1);
            readings = MissingReadings(static_cast<int>(old.Integer(2)));
        }
        const std::int64_t frame = old.Integer(3);
        const auto found = readingOf.find({channel, std::bit_cast<std::uint64_t>(old.Real(4))});
        if (found == readingOf.end() || frame < 0 || 2 * static_cast<std::size_t>(frame) >= readings.size())
            throw ArchiveError("log " + std::to_string(log) + " holds a value of channel " + std::to_string(channel) +
                               " that no reading gives");
        PutReading(readings, static_cast<std::size_t>(frame), found->second);
    }
    flush();
}

}  // namespace

void MigrateFromPrevious(sqlite3* db) {
    Execute(db,
            "DROP VIEW samples; DROP INDEX frames_by_stamp; DROP INDEX channel_values_by_log; "
            "ALTER TABLE logs RENAME TO logs_v1; ALTER TABLE frames RENAME TO frames_v1; "
            "ALTER TABLE channel_values RENAME TO channel_values_v1;");
    Execute(db, SchemaSql);
    FillCalibration(db);
    Execute(db,
            "INSERT INTO logs (id, path, sha256, frames, outcome, good_values, bad_values, added) "
            "SELECT id, path, sha256, frames, outcome, good_values, bad_values, added FROM logs_v1");
    MoveFrames(db);
    MoveValues(db);
    Execute(db,
            "DROP TABLE channel_values_v1; DROP TABLE frames_v1; DROP TABLE logs_v1; "
            "UPDATE logs SET first_stamp = (SELECT min(stamp) FROM frames WHERE log_id = logs.id), "
            "last_stamp = (SELECT max(stamp) FROM frames WHERE log_id = logs.id);");
}

}  // namespace orbilog::archive
