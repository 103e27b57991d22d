// The archive at its edges: copies of a pass that are only its start, paths
// spelled another way, databases it refuses or cannot write, objects the
// user added, layouts before this one, and a reader that holds on.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "ArchiveFixtures.h"
#include "archive/Reader.h"
#include "support/DecoderRun.h"
#include "support/TestSupport.h"

namespace orbilog {
namespace {

using namespace testing;

// Nothing that SQLite makes beside a database it writes.
void ExpectNothingBeside(const std::string& db, const std::string& name) {
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        EXPECT_FALSE(std::filesystem::exists(db + suffix)) << name << ": " << suffix;
}

// A pass of 300 frames, about 28 KB: seven blocks of digests.
const std::string& Pass() {
    static const std::string pass = NumberedFrames(300, "\r\n");
    return pass;
}

TEST(ArchiveEdges, AStartOfAnArchivedPassIsSkippedAndAGrownPassKeepsItsId) {
    const std::string& pass = Pass();
    const std::size_t part = pass.size() * 2 / 5;
    const struct {
        const char* name;
        std::string first;   // what is added first, as pass.raw
        std::string name2;   // the name the second log is added under, in the folder
        std::string second;  // its bytes
        const char* result;  // "start", "grown" or "added"
    } cases[] = {
        {"its first 40 % from the same path", pass, "pass.raw", pass.substr(0, part), "start"},
        {"its first 40 % as ./pass.raw", pass, "./pass.raw", pass.substr(0, part), "start"},
        {"cut at the end of a block", pass, "pass.raw", pass.substr(0, 8192), "start"},
        {"its first 40 % under another name", pass, "copy.raw", pass.substr(0, part), "start"},
        {"the same start with another end", pass, "pass.raw",
         pass.substr(0, part) + "\r\n" + Row(0, {999, 9, 9, 9, 9, 9, 9, 9, 9, 9}) + "\r\n", "added"},
        {"grown, added as ./pass.raw", pass.substr(0, part), "./pass.raw", pass, "grown"},
    };
    for (const auto& c : cases) {
        const TempLog first(c.first, "pass.raw");
        const std::string db = first.folder() + "/archive.db";
        ASSERT_EQ(Decode({"--sqlite", db, "pass.raw"}, "/dev/null", "", first.folder()).status, 0) << c.name;
        const std::string added = first.folder() + "/" + std::filesystem::path(c.name2).filename().string();
        WriteBytes(added, c.second);
        const Outcome run = Decode({"--sqlite", db, c.name2}, "/dev/null", "", first.folder());
        EXPECT_EQ(run.status, 0) << c.name << ": " << run.err;

        Sql sql(db);
        if (std::string(c.result) == "start") {
            EXPECT_EQ(run.err, "orbilog-decode: " + c.name2 + ": is the start of a log already in the archive (" +
                                   first.path() + "), skipped\n"
                                   "orbilog-decode: " + db + ": 0 added, 1 already there, 0 could not be read\n")
                << c.name;
            EXPECT_EQ(sql.Rows("SELECT id, frames FROM logs"), "1|300") << c.name;
            EXPECT_EQ(sql.Count("SELECT count(*) FROM frames"), 300) << c.name;
        } else if (std::string(c.result) == "grown") {
            EXPECT_EQ(run.err, "orbilog-decode: " + c.name2 +
                                   ": has grown since it was archived; the longer log replaces it\n"
                                   "orbilog-decode: " + db + ": 1 added, 0 already there, 0 could not be read\n")
                << c.name;
            // The same id, the path where it is, and the path as given.
            EXPECT_EQ(sql.Rows("SELECT id, frames, path, given_path FROM logs"),
                      "1|300|" + first.path() + "|" + c.name2)
                << c.name;
            EXPECT_EQ(sql.Count("SELECT count(*) FROM frames"), 300) << c.name;
        } else {
            EXPECT_EQ(run.err, "orbilog-decode: " + db + ": 1 added, 0 already there, 0 could not be read\n") << c.name;
            EXPECT_EQ(sql.Count("SELECT count(*) FROM logs"), 2) << c.name;
        }
    }
}

TEST(ArchiveEdges, ARefusedOrUnwritableArchiveIsLeftAsItWasWithNothingBeside) {
    const std::string sample = ORBILOG_SAMPLES_DIR "/uo11-sample.raw";
    const struct {
        const char* name;
        std::string sql;
        std::string reason;
    } cases[] = {
        {"a newer layout in WAL mode", "PRAGMA journal_mode = WAL; CREATE TABLE logs (id); PRAGMA user_version = 99;",
         "made by a newer orbilog-decode (its layout is unknown here)"},
        {"another program's WAL database", "PRAGMA journal_mode = WAL; CREATE TABLE notes (text); "
                                           "INSERT INTO notes VALUES ('x');",
         "not an Orbilog archive"},
        {"an archive it may not write", "", "it may not be written (Permission denied)"},
    };
    for (const auto& c : cases) {
        const TempLog folder("", "unused");
        const std::string db = folder.folder() + "/archive.db";
        std::vector<std::string> wrapper;
        if (c.sql.empty()) {
            ASSERT_EQ(Decode({"--sqlite", db, sample}).status, 0);
            if (::geteuid() == 0) {
                // Root may write anything: another user runs it, as in a shared station folder.
                ::chmod(folder.folder().c_str(), 0777);
                ::chmod(db.c_str(), 0644);
                wrapper = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
            } else {
                ::chmod(db.c_str(), 0444);
            }
        } else {
            MakeDatabase(db, c.sql);
        }
        ExpectNothingBeside(db, c.name);
        const std::string before = ReadBytes(db);
        const Outcome run = DecodeThrough(wrapper, {"--sqlite", db, sample});
        EXPECT_EQ(run.status, 1) << c.name;
        EXPECT_EQ(run.err, "orbilog-decode: " + db + ": cannot open the archive: " + c.reason + "\n") << c.name;
        EXPECT_EQ(ReadBytes(db), before) << c.name;
        ExpectNothingBeside(db, c.name);
    }
}

// Layout 2 as it was made: today's tables less what layout 3 added.
void MakeLayout2(const std::string& db, const std::string& log) {
    ASSERT_EQ(Decode({"--sqlite", db, log}).status, 0);
    Sql sql(db);
    sql.Execute("DROP INDEX logs_by_head_digest; DELETE FROM sqlite_stat1 WHERE idx = 'logs_by_head_digest'; "
                "ALTER TABLE logs DROP COLUMN block_digests; ALTER TABLE logs DROP COLUMN head_digest; "
                "ALTER TABLE logs DROP COLUMN given_path; ALTER TABLE logs DROP COLUMN log_text; "
                "PRAGMA user_version = 2;");
}

// What the user adds to an archive is theirs: an upgrade keeps it, its
// foreign keys still naming logs, or, when it cannot, refuses before it
// changes anything, names the object and leaves the file byte for byte.
TEST(ArchiveEdges, AnUpgradeKeepsTheUsersObjects) {
    const std::string sample = ORBILOG_SAMPLES_DIR "/uo11-sample.raw";
    const std::string userObjects =
        "CREATE INDEX my_idx ON logs (path); CREATE TABLE my_notes (log INTEGER REFERENCES logs(id), note TEXT); "
        "INSERT INTO my_notes VALUES (1, 'clear pass'); CREATE VIEW my_paths AS SELECT path FROM logs; "
        "CREATE TRIGGER my_stamp AFTER INSERT ON logs BEGIN INSERT INTO my_notes VALUES (NEW.id, 'new'); END;";
    const struct {
        const char* name;
        int layout;
        std::string objects;
        std::string refusal;  // empty: upgraded
    } cases[] = {
        {"layout 1 in WAL mode", 1, userObjects, ""},
        {"layout 2", 2, userObjects, ""},
        {"layout 1 with an index on a table that goes",
         1, "CREATE INDEX my_series ON channel_values (series);",
         "the upgrade cannot keep the index my_series: no such table: main.channel_values"},
        {"layout 1 with a trigger on frames that uses NEW.log", 1,
         "CREATE TABLE my_seen (log INTEGER); "
         "CREATE TRIGGER my_frames AFTER INSERT ON frames BEGIN INSERT INTO my_seen VALUES (NEW.log); END;",
         "the upgrade cannot keep the trigger my_frames: no such column: NEW.log"},
        {"layout 1 with a view on channel_values", 1,
         "CREATE VIEW my_series AS SELECT log, series FROM channel_values;",
         "the upgrade cannot keep the view my_series: no such table: main.channel_values"},
        {"layout 1 with a view on samples.log", 1, "CREATE VIEW my_samples AS SELECT log, value FROM samples;",
         "the upgrade cannot keep the view my_samples: no such column: log"},
        {"layout 1 with a table whose foreign key names channel_values", 1,
         "CREATE TABLE my_marks (log INTEGER, channel INTEGER, FOREIGN KEY (log, channel) "
         "REFERENCES channel_values (log, channel));",
         "the upgrade cannot keep the table my_marks: no such table: channel_values"},
        {"layout 1 with a table whose foreign key names frames.log", 1,
         "CREATE TABLE my_frames (log INTEGER REFERENCES frames (log));",
         "the upgrade cannot keep the table my_frames: no such column: frames.log"},
    };
    for (const auto& c : cases) {
        const TempLog words(Header("880715 093012") + "\n" + Row(0, kReadings) + "\n", "words.raw");
        const std::string db = words.folder() + "/archive.db";
        if (c.layout == 1) {
            MakeDatabase(db, PreviousLayout);
            AddInPreviousLayout(db, words.path(), {"0, '15.07.1988', '09:30:12', '1988-07-15 09:30:12', "
                                                   "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL"});
        } else {
            MakeLayout2(db, words.path());
        }
        MakeDatabase(db, c.objects);
        EXPECT_EQ(archive::RecogniseArchive(db).Kind, c.layout == 1 ? archive::ArchiveKind::Older : archive::ArchiveKind::Archive)
            << c.name;
        const std::string before = ReadBytes(db);
        const Outcome run = Decode({"--sqlite", db, sample});
        ExpectNothingBeside(db, c.name);
        if (!c.refusal.empty()) {
            EXPECT_EQ(run.status, 1) << c.name;
            EXPECT_EQ(run.err, "orbilog-decode: " + db + ": cannot open the archive: " + c.refusal + "\n") << c.name;
            EXPECT_TRUE(ReadBytes(db) == before) << c.name;
            continue;
        }
        Sql sql(db);
        EXPECT_EQ(run.status, 0) << c.name << ": " << run.err;
        EXPECT_EQ(sql.Rows("PRAGMA user_version"), "3") << c.name;
        EXPECT_EQ(sql.Rows("SELECT type || ' ' || name FROM sqlite_schema WHERE name LIKE 'my%' ORDER BY name"),
                  "index my_idx; table my_notes; view my_paths; trigger my_stamp")
            << c.name;
        EXPECT_EQ(sql.Rows("SELECT \"table\", \"to\" FROM pragma_foreign_key_list('my_notes')"), "logs|id") << c.name;
        EXPECT_EQ(sql.Rows("SELECT note FROM my_notes ORDER BY rowid"), "clear pass; new") << c.name;
        EXPECT_EQ(sql.Rows("SELECT count(*) FROM my_paths"), "2") << c.name;
        // The log from before keeps its id and its path, now also as given.
        EXPECT_EQ(sql.Rows("SELECT id, path, given_path FROM logs WHERE id = 1"),
                  "1|" + words.path() + "|" + words.path())
            << c.name;
    }
}

// A reader that holds a snapshot keeps the write-ahead log from starting
// over while it holds it; once it leaves its read, the end of the run cuts
// the log back, though the reader keeps the archive open; and so does the
// end of a later run.
TEST(ArchiveEdges, TheWriteAheadLogIsCutBackOnceTheReaderIsGone) {
    const TempLog first(Pass(), "pass-000.raw");
    const std::string db = first.folder() + "/archive.db";
    ASSERT_EQ(Decode({"--sqlite", db, first.path()}).status, 0);
    std::vector<std::string> logs;
    for (int i = 1; i <= 180; ++i) {
        const std::string path = first.folder() + "/pass-" + std::to_string(1000 + i) + ".raw";
        WriteBytes(path, "; copy " + std::to_string(i) + "\r\n" + NumberedFrames(501, "\r\n"));
        logs.push_back(path);
    }
    std::vector<std::string> args = {"--sqlite", db};
    args.insert(args.end(), logs.begin(), logs.end());

    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open_v2(db.c_str(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM logs;", nullptr, nullptr, nullptr), SQLITE_OK);
    Outcome run{-1, "", ""};
    std::thread decoder([&] { run = Decode(args); });
    // The reader leaves its read once the last log is in, while the run ends.
    {
        Sql look(db);
        while (look.Count("SELECT count(*) FROM logs") < 181) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const auto grown = std::filesystem::file_size(db + "-wal");
    sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
    decoder.join();
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_GT(grown, std::uintmax_t{64} << 20);  // what the reader held it to
    EXPECT_EQ(std::filesystem::file_size(db + "-wal"), 0u);

    // The reader still has the archive open, so closing is no checkpoint of its own.
    const TempLog last(NumberedFrames(20, "\r\n"), "last.raw");
    ASSERT_EQ(Decode({"--sqlite", db, last.path()}).status, 0);
    EXPECT_LE(std::filesystem::file_size(db + "-wal"), std::uintmax_t{64} << 20);
    sqlite3_close(reader);
}

}  // namespace
}  // namespace orbilog
