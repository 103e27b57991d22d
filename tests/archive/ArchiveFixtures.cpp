#include "ArchiveFixtures.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "archive/Digest.h"
#include "support/DecoderRun.h"
#include "support/TestSupport.h"

namespace orbilog::testing {

using Json = nlohmann::json;

Sql::Sql(const std::string& path) {
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
}

Sql::~Sql() { sqlite3_close(db_); }

std::string Sql::Rows(const std::string& sql, const std::vector<std::string>& texts) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
        return std::string("<error> ") + sqlite3_errmsg(db_);
    for (std::size_t i = 0; i < texts.size(); ++i)
        sqlite3_bind_text(statement, static_cast<int>(i + 1), texts[i].c_str(), -1, SQLITE_TRANSIENT);
    std::string result;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        if (!result.empty()) result += "; ";
        for (int c = 0; c < sqlite3_column_count(statement); ++c) {
            const auto* text = sqlite3_column_text(statement, c);
            result += (c ? "|" : "") + (text ? std::string(reinterpret_cast<const char*>(text)) : "<null>");
        }
    }
    sqlite3_finalize(statement);
    return result;
}

long Sql::Count(const std::string& sql, const std::vector<std::string>& texts) {
    return std::stol(Rows(sql, texts));
}

std::map<std::pair<int, int>, double> Sql::Values(const std::string& path) {
    std::map<std::pair<int, int>, double> values;
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db_, "SELECT frame, channel, value FROM samples WHERE path = ?1", -1, &statement,
                                 nullptr),
              SQLITE_OK);
    sqlite3_bind_text(statement, 1, path.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(statement) == SQLITE_ROW)
        values[{sqlite3_column_int(statement, 0), sqlite3_column_int(statement, 1)}] =
            sqlite3_column_double(statement, 2);
    sqlite3_finalize(statement);
    return values;
}

void Sql::Execute(const std::string& sql) {
    ASSERT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
}

std::map<std::pair<int, int>, double> JsonValues(const std::string& path) {
    const Outcome run = Decode({path});
    EXPECT_EQ(run.status, 0) << run.err;
    const Json doc = Json::parse(run.out);
    std::map<std::pair<int, int>, double> values;
    for (std::size_t f = 0; f < doc["values"].size(); ++f)
        for (std::size_t ch = 0; ch < doc["values"][f].size(); ++ch)
            if (!doc["values"][f][ch].is_null())
                values[{static_cast<int>(f), static_cast<int>(ch)}] = doc["values"][f][ch].get<double>();
    return values;
}

void MakeDatabase(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

const char* const PreviousLayout = R"sql(
PRAGMA page_size = 16384;
PRAGMA journal_mode = WAL;
PRAGMA foreign_keys = ON;
CREATE TABLE IF NOT EXISTS logs (
  id INTEGER PRIMARY KEY,
  path TEXT NOT NULL,
  sha256 TEXT NOT NULL UNIQUE,
  frames INTEGER NOT NULL,
  outcome TEXT NOT NULL CHECK (outcome IN ('complete', 'truncated')),
  good_values INTEGER NOT NULL,
  bad_values INTEGER NOT NULL,
  added TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ', 'now'))
);
CREATE TABLE IF NOT EXISTS frames (
  log INTEGER NOT NULL REFERENCES logs (id) ON DELETE CASCADE,
  frame INTEGER NOT NULL,
  date TEXT NOT NULL,
  time TEXT NOT NULL,
  stamp TEXT,
  d60 TEXT, d61 TEXT, d62 TEXT, d63 TEXT, d64 TEXT,
  d65 TEXT, d66 TEXT, d67 TEXT, d68 TEXT, d69 TEXT,
  PRIMARY KEY (log, frame)
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS frames_by_stamp ON frames (stamp);
CREATE TABLE IF NOT EXISTS channel_values (
  log INTEGER NOT NULL REFERENCES logs (id) ON DELETE CASCADE,
  channel INTEGER NOT NULL,
  series TEXT NOT NULL,
  UNIQUE (channel, log)
);
CREATE INDEX IF NOT EXISTS channel_values_by_log ON channel_values (log);
CREATE VIEW IF NOT EXISTS samples AS
  SELECT l.path AS log, f.frame AS frame, f.date AS date, f.time AS time, c.channel AS channel,
         v.value AS value, f.stamp AS stamp
  FROM channel_values AS c
  CROSS JOIN json_each(c.series) AS v
  CROSS JOIN frames AS f ON f.log = c.log AND f.frame = v.key
  JOIN logs AS l ON l.id = c.log
  WHERE v.type <> 'null';
)sql";

void AddInPreviousLayout(const std::string& db, const std::string& path,
                         const std::vector<std::string>& framesSql) {
    const Json doc = Json::parse(Decode({path}).out);
    Sql sql(db);
    sql.Execute("INSERT INTO logs (path, sha256, frames, outcome, good_values, bad_values) VALUES ('" + path + "', '" +
                archive::Sha256Hex(ReadBytes(path)) + "', " + std::to_string(doc["frames"].get<int>()) +
                ", 'complete', " + std::to_string(doc["good_values"].get<long>()) + ", " +
                std::to_string(doc["bad_values"].get<long>()) + ")");
    for (const std::string& frame : framesSql)
        sql.Execute("INSERT INTO frames VALUES ((SELECT max(id) FROM logs), " + frame + ")");
    for (int ch = 0; ch < 60; ++ch) {
        Json series = Json::array();
        bool any = false;
        for (const Json& frame : doc["values"]) {
            series.push_back(frame[static_cast<std::size_t>(ch)]);
            any = any || !frame[static_cast<std::size_t>(ch)].is_null();
        }
        if (any)
            sql.Execute("INSERT INTO channel_values VALUES ((SELECT max(id) FROM logs), " + std::to_string(ch) +
                        ", '" + series.dump() + "')");
    }
}

}  // namespace orbilog::testing
