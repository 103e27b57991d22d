#include "Archive.h"

#include <sqlite3.h>

#include <array>
#include <memory>
#include <optional>
#include <string_view>

#include "LogInput.h"
#include "Module1.h"
#include "OutputWriter.h"
#include "DecodeOutput.h"
#include "Sha256.h"

namespace orbilog::cli {
namespace {

// The archive's tables. Values are kept per log and channel as a JSON array
// with one element per frame, which keeps writing fast; the view samples
// unfolds them into one row per value. Its joins are taken in the order
// written, so that each value finds its frame by the frame table's key.
constexpr const char* Schema = R"sql(
PRAGMA page_size = 16384;
PRAGMA journal_mode = WAL;
PRAGMA synchronous = NORMAL;
PRAGMA cache_size = -32768;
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

struct DatabaseCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Database = std::unique_ptr<sqlite3, DatabaseCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// A failed step of SQLite, with its message.
struct ArchiveError {
    std::string Message;
};

void Check(sqlite3* db, int code) {
    if (code != SQLITE_OK && code != SQLITE_DONE && code != SQLITE_ROW) throw ArchiveError{sqlite3_errmsg(db)};
}

Statement Prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    Check(db, sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr));
    return Statement(statement);
}

void Execute(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        ArchiveError error{message ? message : sqlite3_errmsg(db)};
        sqlite3_free(message);
        throw error;
    }
}

void BindText(sqlite3* db, sqlite3_stmt* statement, int index, std::string_view text) {
    Check(db, sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
}

void BindInteger(sqlite3* db, sqlite3_stmt* statement, int index, std::int64_t value) {
    Check(db, sqlite3_bind_int64(statement, index, value));
}

void Run(sqlite3* db, sqlite3_stmt* statement) {
    const int code = sqlite3_step(statement);
    sqlite3_reset(statement);
    if (code != SQLITE_DONE && code != SQLITE_ROW) throw ArchiveError{sqlite3_errmsg(db)};
}

// "DD.MM.YYYY" and "HH:MM:SS" as "YYYY-MM-DD HH:MM:SS"; nothing when either is malformed.
std::optional<std::string> Stamp(std::string_view date, std::string_view time) {
    const auto digits = [](std::string_view text, std::initializer_list<std::size_t> at) {
        for (std::size_t i : at)
            if (text[i] < '0' || text[i] > '9') return false;
        return true;
    };
    if (date.size() != 10 || time.size() != 8 || date[2] != '.' || date[5] != '.' || time[2] != ':' ||
        time[5] != ':' || !digits(date, {0, 1, 3, 4, 6, 7, 8, 9}) || !digits(time, {0, 1, 3, 4, 6, 7}))
        return std::nullopt;
    std::string stamp;
    stamp.append(date.substr(6, 4)).append("-").append(date.substr(3, 2)).append("-").append(date.substr(0, 2));
    stamp.append(" ").append(time);
    return stamp;
}

// Keeps each frame's date, and the status words each frame carries. The
// store's words hold the last reading of each status channel, whichever
// frame it came in: they are taken and cleared at every frame header, so
// that what is there at the next header came with the frame before it.
class FrameCapture : public StatusFields {
public:
    explicit FrameCapture(TelemetryStore& store) : store_(store) {}

    void Write(FieldId field, std::string_view text) override {
        if (field != Text3(0)) return;  // the date: written once per frame header
        const int frame = store_.CurrentFrame;
        if (frame > 0) TakeWords(frame - 1);
        Dates[static_cast<std::size_t>(frame)] = text;
    }
    void SetBusy(bool) override {}
    bool WantsEveryWrite() const override { return false; }

    // Call once after the load: the last frame's words.
    void Finish() { TakeWords(store_.CurrentFrame); }

    std::array<std::string, FrameCapacity> Dates;
    std::array<std::array<std::string, DigitalWordCount>, FrameCapacity> Words;

private:
    void TakeWords(int frame) {
        auto& words = Words[static_cast<std::size_t>(frame)];
        for (std::size_t i = 0; i < words.size(); ++i) {
            words[i] = std::move(store_.DigitalWords[i]);
            store_.DigitalWords[i].clear();
        }
    }

    TelemetryStore& store_;
};

class Archive {
public:
    explicit Archive(const std::string& path) {
        sqlite3* db = nullptr;
        const int code = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        db_.reset(db);
        if (code != SQLITE_OK) throw ArchiveError{db ? sqlite3_errmsg(db) : sqlite3_errstr(code)};
        sqlite3_busy_timeout(db, 10000);
        sqlite3_extended_result_codes(db, 1);
        Execute(db, Schema);
        findLog_ = Prepare(db, "SELECT 1 FROM logs WHERE sha256 = ?1");
        insertLog_ = Prepare(db,
                             "INSERT INTO logs (path, sha256, frames, outcome, good_values, bad_values) "
                             "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
        insertFrame_ = Prepare(db,
                               "INSERT INTO frames (log, frame, date, time, stamp, d60, d61, d62, d63, d64, d65, "
                               "d66, d67, d68, d69) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, "
                               "?13, ?14, ?15)");
        insertSeries_ = Prepare(db, "INSERT INTO channel_values (channel, log, series) VALUES (?1, ?2, ?3)");
    }

    bool Holds(const std::string& sha256) {
        sqlite3* db = db_.get();
        BindText(db, findLog_.get(), 1, sha256);
        const int code = sqlite3_step(findLog_.get());
        sqlite3_reset(findLog_.get());
        Check(db, code);
        return code == SQLITE_ROW;
    }

    // Writes one decoded log as one transaction; nothing of it stays when a step fails.
    void Add(const std::string& path, const std::string& sha256, const TelemetryStore& store,
             const FrameCapture& frames, const LoadOutcome& outcome) {
        sqlite3* db = db_.get();
        Execute(db, "BEGIN IMMEDIATE");
        try {
            Write(path, sha256, store, frames, outcome);
            Execute(db, "COMMIT");
        } catch (const ArchiveError&) {
            if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

private:
    void Write(const std::string& path, const std::string& sha256, const TelemetryStore& store,
               const FrameCapture& capture, const LoadOutcome& outcome) {
        sqlite3* db = db_.get();
        const int frames = store.CurrentFrame + 1;
        sqlite3_stmt* log = insertLog_.get();
        BindText(db, log, 1, PathAsUtf8(path));
        BindText(db, log, 2, sha256);
        BindInteger(db, log, 3, frames);
        BindText(db, log, 4, outcome.Result == LoadOutcome::Kind::Truncated ? "truncated" : "complete");
        BindInteger(db, log, 5, static_cast<std::int64_t>(store.GoodValueCount));
        BindInteger(db, log, 6, static_cast<std::int64_t>(store.BadValueCount));
        Run(db, log);
        const std::int64_t id = sqlite3_last_insert_rowid(db);

        sqlite3_stmt* frame = insertFrame_.get();
        for (int f = 0; f < frames; ++f) {
            const auto at = static_cast<std::size_t>(f);
            BindInteger(db, frame, 1, id);
            BindInteger(db, frame, 2, f);
            BindText(db, frame, 3, capture.Dates[at]);
            BindText(db, frame, 4, store.FrameLabels[at]);
            if (const auto stamp = Stamp(capture.Dates[at], store.FrameLabels[at])) BindText(db, frame, 5, *stamp);
            else Check(db, sqlite3_bind_null(frame, 5));
            for (int w = 0; w < DigitalWordCount; ++w) {
                const std::string& word = capture.Words[at][static_cast<std::size_t>(w)];
                if (word.empty()) Check(db, sqlite3_bind_null(frame, 6 + w));
                else BindText(db, frame, 6 + w, word);
            }
            Run(db, frame);
        }

        sqlite3_stmt* series = insertSeries_.get();
        std::string text;
        for (int ch = 0; ch < AnalogChannels; ++ch) {
            text.clear();
            text += '[';
            bool any = false;
            for (int f = 0; f < frames; ++f) {
                if (f > 0) text += ',';
                const float value = store.FrameRecords[static_cast<std::size_t>(f)][static_cast<std::size_t>(ch)];
                if (value == NoValue) {
                    text += "null";
                } else {
                    any = true;
                    AppendValueText(text, ch, value);
                }
            }
            text += ']';
            if (!any) continue;  // a channel without a single value keeps no row
            BindInteger(db, series, 1, ch);
            BindInteger(db, series, 2, id);
            BindText(db, series, 3, text);
            Run(db, series);
        }
    }

    Database db_;
    Statement findLog_;
    Statement insertLog_;
    Statement insertFrame_;
    Statement insertSeries_;
};

}  // namespace

int ArchiveLogs(const std::string& archivePath, const std::vector<std::string>& logs, std::ostream& err) {
    std::optional<Archive> archive;
    try {
        archive.emplace(archivePath);
    } catch (const ArchiveError& error) {
        err << "orbilog-decode: " << archivePath << ": cannot open the archive: " << error.Message << "\n";
        return 1;
    }

    int status = 0;
    auto store = std::make_unique<TelemetryStore>();
    for (const std::string& path : logs) {
        try {
            StartNewLog(*store, path);
            auto capture = std::make_unique<FrameCapture>(*store);
            // The bytes are hashed as they are read: a log already there costs one decode.
            Sha256 hash;
            const LoadOutcome outcome =
                LoadLog(*store, *capture, path, [&hash](std::string_view bytes) { hash.Update(bytes); });
            if (LoadFailed(path, outcome, err)) {
                status = 1;
                continue;
            }
            const std::string sha256 = hash.HexDigest();
            if (archive->Holds(sha256)) {
                err << "orbilog-decode: " << path << ": already in the archive, skipped\n";
                continue;
            }
            if (outcome.Result == LoadOutcome::Kind::Truncated)
                err << "orbilog-decode: " << path << ": warning: only the first 501 frames were read\n";
            capture->Finish();
            archive->Add(path, sha256, *store, *capture, outcome);
        } catch (const ArchiveError& error) {
            err << "orbilog-decode: " << path << ": not added to the archive: " << error.Message << "\n";
            status = 1;
        }
    }
    return status;
}

}  // namespace orbilog::cli
