#include "archive/Migrate.h"

#include <array>
#include <bit>
#include <map>
#include <string>

#include "archive/Calibration.h"
#include "archive/Layout.h"
#include "SchemaSql.h"
#include "archive/Stamp.h"
#include "telemetry/ValueTable.h"

namespace orbilog::archive {
namespace {

// A name as an SQL identifier between double quotes.
std::string Quoted(const std::string& name) {
    std::string quoted;
    for (const char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted;
}

void MoveFrames(sqlite3* db) {
    Statement old(db, sql::PreviousFrames);
    Statement insert(db, sql::InsertFrame);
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
    Statement calibration(db, sql::CalibrationByReading);
    while (calibration.Step()) {
        // The layout before kept values only: one reading that gives the value stands for it.
        const int channel = static_cast<int>(calibration.Integer(0));
        const int reading = ReadingOf(channel, CalibratedValue(channel, static_cast<int>(calibration.Integer(1))));
        readingOf[{channel, std::bit_cast<std::uint64_t>(calibration.Real(2))}] = reading;
    }

    Statement old(db, sql::PreviousValues);
    Statement insert(db, sql::InsertReadings);
    std::int64_t log = -1, channel = -1;
    std::string readings;
    const auto flush = [&] {
        if (log >= 0)
            insert.Bind(1, ReadingKey(log, static_cast<int>(channel))).Bind(2, log).Bind(3, channel).BindBlob(4, readings).Run();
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

ArchiveError CannotKeep(const std::string& type, const std::string& name, const std::string& why) {
    return ArchiveError("the upgrade cannot keep the " + type + " " + name + ": " + why);
}

// Each foreign key of the user's tables names a table and columns of the new layout.
void CheckForeignKeys(sqlite3* db) {
    Statement tables(db, sql::UserTables);
    while (tables.Step()) {
        const std::string table = tables.Text(0);
        Statement keys(db, sql::ForeignKeys);
        keys.Bind(1, table);
        while (keys.Step()) {
            const std::string parent = keys.Text(0);
            Statement exists(db, sql::TableExists);
            exists.Bind(1, parent);
            if (!exists.Step() || exists.Integer(0) == 0) throw CannotKeep("table", table, "no such table: " + parent);
            if (keys.IsNull(1)) continue;  // the parent's primary key
            const std::string column = keys.Text(1);
            Statement has(db, sql::ColumnExists);
            has.Bind(1, parent).Bind(2, column);
            if (!has.Step() || has.Integer(0) == 0)
                throw CannotKeep("table", table, "no such column: " + parent + "." + column);
        }
    }
}

// Every view and trigger still names only what there is. SQLite makes them
// without looking (a trigger that uses NEW.log on frames would fail each
// later insert, a view on channel_values each read): its check of them at a
// table's rename finds the first that does not fit.
void CheckViewsAndTriggers(sqlite3* db) {
    Execute(db, sql::FitCheckTable);
    if (sqlite3_exec(db, sql::FitCheck, nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::string message = sqlite3_errmsg(db);
        for (const char* type : {"view", "trigger"}) {
            const std::string lead = std::string("error in ") + type + " ";
            const std::size_t colon = message.find(": ", lead.size());
            if (message.starts_with(lead) && colon != std::string::npos)
                throw CannotKeep(type, message.substr(lead.size(), colon - lead.size()), message.substr(colon + 2));
        }
        throw ArchiveError("the upgrade cannot keep the user's objects: " + message);
    }
    Execute(db, sql::FitChecked);
}

// Takes the user's objects out of the upgrade's way, runs it, and makes them
// again; one that no longer fits the new layout fails the upgrade, which then
// leaves the archive as it was.
void KeepingUserObjects(sqlite3* db, void (*upgrade)(sqlite3*)) {
    const std::vector<UserObject> objects = UserObjects(db);
    for (const UserObject& object : objects) {
        Statement drop(db, ("DROP " + object.Type + " \"" + Quoted(object.Name) + "\"").c_str());
        drop.Run();
    }
    upgrade(db);
    for (const UserObject& object : objects) {
        try {
            Execute(db, object.Sql.c_str());
        } catch (const ArchiveError& error) {
            throw CannotKeep(object.Type, object.Name, error.what());
        }
    }
    CheckForeignKeys(db);
    CheckViewsAndTriggers(db);
}

// An empty database with the archive's tables, indexes, views and triggers,
// its own and the user's, as they are: false when one cannot be made again.
bool CopyLayout(sqlite3* from, sqlite3* to) {
    try {
        Statement objects(from, sql::SchemaObjects);
        while (objects.Step()) Execute(to, objects.Text(1).c_str());
        if (QueryInteger(from, sql::HasStatistics) > 0) Execute(to, sql::MakeStatistics);
    } catch (const ArchiveError&) {
        return false;  // a virtual table's own tables, say: the upgrade itself still checks
    }
    return true;
}

void FromLayout1(sqlite3* db) {
    Execute(db, sql::SetPreviousAside);
    Execute(db, SchemaSql);
    FillCalibration(db);
    Execute(db, sql::MovePreviousLogs);
    MoveFrames(db);
    MoveValues(db);
    Execute(db, sql::DropPrevious);
}

void FromLayout2(sqlite3* db) { Execute(db, sql::FromLayout2); }

}  // namespace

std::string UpgradeProblem(sqlite3* db, Found found) {
    if (found != Found::Layout1 && found != Found::Layout2) return {};
    const Database trial = Connect(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
    if (!CopyLayout(db, trial.get())) return {};
    try {
        Upgrade(trial.get(), found);
    } catch (const ArchiveError& error) {
        return error.what();
    }
    return {};
}

void Upgrade(sqlite3* db, Found found) {
    if (found == Found::Layout1) KeepingUserObjects(db, FromLayout1);
    if (found == Found::Layout2) KeepingUserObjects(db, FromLayout2);
    Execute(db, sql::SetVersion);
}

}  // namespace orbilog::archive
