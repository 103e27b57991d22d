// orbilog-decode --sqlite, checked with SQL.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>

#include "ArchiveFixtures.h"
#include "support/DecoderRun.h"
#include "support/TestSupport.h"
#include "archive/Digest.h"

namespace orbilog {
namespace {

using namespace testing;
using Json = nlohmann::json;

// Frame 0 carries status words 60..69, frame 1 none, frame 2 a field of
// channel 46 whose check fails (0 where 2 is right), frame 3 a date that
// does not exist.
std::string WordsLog() {
    return Header("880715 093012") + "\n" + Row(60, {800, 1, 2, 3, 4, 5, 6, 7, 8, 9}) + "\n" +
           Row(0, {516, 90, 455, 304, 1, 2, 3, 4, 5, 6}) + "\n" + Header("880715 093112") + "\n" +
           Row(10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) + "\n" + Header("880716 000000") + "\n" +
           Row(40, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}).replace(36, 6, "461230") + "\n" + Header("880231 120000") +
           "\n" + Row(0, {17, 2, 3, 4, 5, 6, 7, 8, 9, 10}) + "\n";
}

// Of the 50 fields in WordsLog, only the channel-46 one fails, which gives 49 good and 1 bad.
// first_stamp 584962212 is 1988-07-15 09:30:12 UTC: 1988-01-01 is 567993600, plus 196 days is
// 584928000, plus 34212 s. last_stamp is frame 2's midnight, 584928000 + 86400, because frame 3's
// impossible date gives no stamp.
TEST(Archive, SamplesMatchTheJsonAndASecondRunAddsNothing) {
    const TempLog words(WordsLog(), "words.raw");
    const std::string sample = ORBILOG_SAMPLES_DIR "/uo11-sample.raw";
    const std::string db = words.folder() + "/archive.db";
    // The missing third file makes the status 1 and counts as "could not be read", but the two
    // readable logs are still added in the same run.
    const Outcome first = Decode({"--sqlite", db, words.path(), sample, words.folder() + "/missing.raw"});
    EXPECT_EQ(first.status, 1);
    EXPECT_EQ(first.out, "");
    EXPECT_EQ(first.err, "orbilog-decode: " + words.folder() + "/missing.raw: No such file or directory\n"
                         "orbilog-decode: " + db + ": 2 added, 0 already there, 1 could not be read\n");
    // Checkpointed as it closed: everything is in the archive's own file.
    EXPECT_FALSE(std::filesystem::exists(db + "-wal"));

    // Each log's archived values must equal what JsonValues gives for the same path, and the
    // stored sha256 and byte count must be those of the file's bytes.
    Sql sql(db);
    for (const std::string& path : {words.path(), sample}) {
        EXPECT_EQ(sql.Values(path), JsonValues(path)) << path;
        EXPECT_EQ(sql.Rows("SELECT sha256 || ' ' || bytes FROM logs WHERE path = ?1", {path}),
                  archive::Sha256Hex(ReadBytes(path)) + " " + std::to_string(ReadBytes(path).size()));
    }
    // All four frames are counted, including frame 3 without a stamp, and the outcome stays
    // complete despite the failed field.
    EXPECT_EQ(sql.Rows("SELECT frames, outcome, good_values, bad_values, first_stamp, last_stamp FROM logs "
                       "WHERE path = ?1", {words.path()}),
              "4|complete|49|1|584962212|585014400");
    // The stamp where the header names a real date and time; else the texts as shown.
    EXPECT_EQ(sql.Rows("SELECT frame, ifnull(datetime(stamp, 'unixepoch'), '-'), ifnull(date, '-'), "
                       "ifnull(time, '-'), ifnull(d60, '-'), ifnull(d69, '-') FROM frames JOIN logs ON id = log_id "
                       "WHERE path = ?1 ORDER BY frame", {words.path()}),
              "0|1988-07-15 09:30:12|-|-|800|009; 1|1988-07-15 09:31:12|-|-|-|-; "
              "2|1988-07-16 00:00:00|-|-|-|-; 3|-|31.02.1988|12:00:00|-|-");
    // The samples view keeps the header's own date and time texts, so frame 3's 31.02.1988 is
    // shown even though it has no stamp.
    EXPECT_EQ(sql.Rows("SELECT DISTINCT frame, date, time FROM samples WHERE path = ?1 AND frame IN (0, 3)",
                       {words.path()}),
              "0|15.07.1988|09:30:12; 3|31.02.1988|12:00:00");
    // A field whose check fails is counted as bad and leaves no sample row.
    EXPECT_EQ(sql.Count("SELECT count(*) FROM samples WHERE channel = 46 AND path = ?1", {words.path()}), 0);

    // Counts across all three tables, so any row that a skipped log added would change the text.
    const auto totals = [&] {
        return sql.Rows("SELECT (SELECT count(*) FROM logs), (SELECT count(*) FROM frames), "
                        "(SELECT count(*) FROM readings)");
    };
    const std::string before = totals();
    // The sample comes in on standard input under the name "-". It is still found as already
    // archived, so the match goes by its bytes and not by its path.
    const Outcome second = Decode({"--sqlite", db, words.path(), "-"}, sample);
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.err, "orbilog-decode: " + words.path() + ": already in the archive, skipped\n"
                          "orbilog-decode: -: already in the archive, skipped\n"
                          "orbilog-decode: " + db + ": 0 added, 2 already there, 0 could not be read\n");
    EXPECT_EQ(totals(), before);
}

// The failing log must be rolled back as a whole, and the log after it must still be archived.
TEST(Archive, ALogThatFailsMidwayLeavesNoRows) {
    const TempLog early(Header("880715 093012") + "\n" + Row(0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) + "\n", "early.raw");
    const TempLog failing(Header("880715 093012") + "\n" + Row(0, {11, 2, 3, 4, 5, 6, 7, 8, 9, 10}) + "\n" +
                          Header("880715 093112") + "\n" + Header("880715 093212") + "\n", "failing.raw");
    const TempLog later(Header("880715 100000") + "\n" + Row(0, {21, 2, 3, 4, 5, 6, 7, 8, 9, 10}) + "\n", "later.raw");
    const std::string db = early.folder() + "/archive.db";
    // One log is archived before the trigger exists, so its rows show that the rollback touches
    // only the failing log.
    ASSERT_EQ(Decode({"--sqlite", db, early.path()}).status, 0);
    {
        // Writing fails at a log's third frame, after its log row and first frames went in.
        Sql sql(db);
        // The failing log has three headers, so frames 0 and 1 are inserted and frame 2 aborts.
        // The trigger's message "refused" is what the decoder then reports.
        sql.Execute("CREATE TRIGGER refuse BEFORE INSERT ON frames WHEN NEW.frame = 2 "
                    "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }
    const Outcome run = Decode({"--sqlite", db, failing.path(), later.path()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "orbilog-decode: " + failing.path() + ": not added to the archive: refused\n"
                       "orbilog-decode: " + db + ": 1 added, 0 already there, 1 could not be read\n");

    Sql sql(db);
    // Ordered by id: the failing log left no log row, so later follows early directly.
    EXPECT_EQ(sql.Rows("SELECT group_concat(path, ' ') FROM (SELECT path FROM logs ORDER BY id)"), early.path() + " " + later.path());
    // Two frames, one from early and one from later; none of failing's first two frames remain.
    EXPECT_EQ(sql.Count("SELECT count(*) FROM frames"), 2);
    EXPECT_EQ(sql.Count("SELECT count(*) FROM readings WHERE log_id NOT IN (SELECT id FROM logs)"), 0);
    // Two logs of one frame with ten readings each give the 20 samples.
    EXPECT_EQ(sql.Count("SELECT count(*) FROM samples"), 20);
}

TEST(Archive, ADatabaseItCannotUseIsRefusedAndLeftAsItWas) {
    const std::string sample = ORBILOG_SAMPLES_DIR "/uo11-sample.raw";
    // Each case builds a file the decoder must refuse, and it must leave the file's bytes
    // unchanged and create no -wal file.
    const struct {
        const char* name;
        std::string sql;  // empty: a text file
        std::string reason;
    } cases[] = {
        {"a text file", "", "file is not a database"},
        {"another program's logs", "CREATE TABLE logs (id INTEGER PRIMARY KEY, name TEXT, size INTEGER); "
                                   "INSERT INTO logs VALUES (1, 'x', 2);", "not an Orbilog archive"},
        {"a table named samples", "CREATE TABLE samples (a, b);", "not an Orbilog archive"},
        {"this layout's names with other columns",
         "CREATE TABLE logs (id); CREATE TABLE frames (log_id); CREATE TABLE readings (log_id, channel, readings); "
         "CREATE TABLE channels (channel); CREATE TABLE calibration (code); CREATE VIEW samples AS SELECT 1; "
         "PRAGMA user_version = 2;",
         "not an Orbilog archive"},
        {"a newer layout", "CREATE TABLE logs (id INTEGER PRIMARY KEY); PRAGMA user_version = 4;",
         "made by a newer orbilog-decode (its layout is unknown here)"},
    };
    for (const auto& c : cases) {
        // For database cases the TempLog only supplies the path; its empty file is removed so that
        // MakeDatabase creates a fresh database there.
        const TempLog file(c.sql.empty() ? "plain text, not a database\n" : "", "archive.db");
        if (!c.sql.empty()) {
            std::filesystem::remove(file.path());
            MakeDatabase(file.path(), c.sql);
        }
        // Taken before the run, so any write the decoder made to a refused file, even a header
        // rewrite, would show.
        const std::string before = ReadBytes(file.path());
        const Outcome run = Decode({"--sqlite", file.path(), sample});
        EXPECT_EQ(run.status, 1) << c.name;
        EXPECT_EQ(run.err, "orbilog-decode: " + file.path() + ": cannot open the archive: " + c.reason + "\n")
            << c.name;
        EXPECT_EQ(ReadBytes(file.path()), before) << c.name;
        EXPECT_FALSE(std::filesystem::exists(file.path() + "-wal")) << c.name;
    }
}

// Eight logs in all: a.raw, the sample and six generated ones, each with its own bytes and date.
TEST(Archive, RunsAtOnceAllSucceedAndKeepEachLogOnce) {
    const TempLog first(Header("880715 093012") + "\n" + Row(0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) + "\n", "a.raw");
    std::vector<std::string> logs = {first.path(), ORBILOG_SAMPLES_DIR "/uo11-sample.raw"};
    for (int i = 0; i < 6; ++i) {
        const std::string path = first.folder() + "/p" + std::to_string(i) + ".raw";
        // i runs 0..5, so the dates are 880710 to 880715 and the first reading differs, keeping
        // each log's digest distinct.
        WriteBytes(path, Header("8807" + std::to_string(10 + i) + " 093012") + "\n" +
                            Row(0, {i, 2, 3, 4, 5, 6, 7, 8, 9, 10}) + "\n");
        logs.push_back(path);
    }
    const std::string db = first.folder() + "/archive.db";
    // Three identical runs started together, in the background of one shell.
    std::string command;
    for (int run = 0; run < 3; ++run) {
        // Each run is wrapped in timeout 120 so a deadlock between the runs ends the shell instead
        // of hanging the test.
        command += "(timeout 120 '" ORBILOG_DECODE_PATH "' --sqlite '" + db + "'";
        for (const std::string& log : logs) command += " '" + log + "'";
        // Each run's standard error and exit status go to files of their own, because the three
        // runs share one shell.
        command += " 2>'" + first.folder() + "/err" + std::to_string(run) + "'; echo $? >'" + first.folder() +
                   "/status" + std::to_string(run) + "') & ";
    }
    command += "wait";
    // std::system returns wait's status, and the per-run statuses are checked from the files
    // below.
    ASSERT_EQ(std::system(command.c_str()), 0);

    for (int run = 0; run < 3; ++run) {
        EXPECT_EQ(ReadBytes(first.folder() + "/status" + std::to_string(run)), "0\n") << run;
        const std::string err = ReadBytes(first.folder() + "/err" + std::to_string(run));
        // No run may give up a log because another run held the database.
        EXPECT_EQ(err.find("not added"), std::string::npos) << err;
    }
    Sql sql(db);
    EXPECT_EQ(sql.Rows("SELECT count(*), count(DISTINCT path) FROM logs"), "8|8");
    // Seven single-frame logs plus the sample's four frames; a log archived twice would raise both
    // counts.
    EXPECT_EQ(sql.Count("SELECT count(*) FROM frames"), 7 + 4);
}

TEST(Archive, APassThatHasGrownReplacesTheShorterOne) {
    const std::string start = Header("880715 093012") + "\n" + Row(0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) + "\n";
    const std::string more = Header("880715 093112") + "\n" + Row(0, {2, 2, 3, 4, 5, 6, 7, 8, 9, 10}) + "\n";
    const TempLog pass(start, "pass.raw");
    const std::string db = pass.folder() + "/archive.db";
    ASSERT_EQ(Decode({"--sqlite", db, pass.path()}).status, 0);
    // The new bytes start with the old ones, so the file counts as the same log, grown.
    WriteBytes(pass.path(), start + more);
    const Outcome grown = Decode({"--sqlite", db, pass.path()});
    EXPECT_EQ(grown.status, 0);
    EXPECT_EQ(grown.err,
              "orbilog-decode: " + pass.path() + ": has grown since it was archived; the longer log replaces it\n"
              "orbilog-decode: " + db + ": 1 added, 0 already there, 0 could not be read\n");

    Sql sql(db);
    // The grown log replaced the shorter one rather than sitting beside it: one row, two frames.
    EXPECT_EQ(sql.Rows("SELECT count(*), max(frames) FROM logs"), "1|2");
    EXPECT_EQ(sql.Values(pass.path()), JsonValues(pass.path()));
    EXPECT_EQ(sql.Count("SELECT count(*) FROM frames"), 2);
    // A path given twice in one run: the second waits for the first to be in.
    const Outcome twice = Decode({"--sqlite", db, pass.path(), pass.path()});
    EXPECT_EQ(twice.status, 0);
    EXPECT_EQ(twice.err, "orbilog-decode: " + pass.path() + ": already in the archive, skipped\n"
                         "orbilog-decode: " + pass.path() + ": already in the archive, skipped\n"
                         "orbilog-decode: " + db + ": 0 added, 2 already there, 0 could not be read\n");

    // The same name with other bytes is another pass: kept beside it.
    WriteBytes(pass.path(), more + start);
    const Outcome other = Decode({"--sqlite", db, pass.path()});
    EXPECT_EQ(other.status, 0);
    EXPECT_EQ(other.err, "orbilog-decode: " + db + ": 1 added, 0 already there, 0 could not be read\n");
    EXPECT_EQ(sql.Rows("SELECT count(*), count(DISTINCT path) FROM logs"), "2|1");
}

TEST(Archive, AnArchiveOfThePreviousLayoutIsUpgradedInPlace) {
    const TempLog words(WordsLog(), "words.raw");
    const std::string sample = ORBILOG_SAMPLES_DIR "/uo11-sample.raw";
    const std::string db = words.folder() + "/archive.db";
    // The archive is built in the old layout, and the words log is added to it directly. The
    // decoder then opens it and must convert it in place.
    MakeDatabase(db, PreviousLayout);
    const std::string none = "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL";
    // Frame 3's stamp text 1988-02-31 names a date that does not exist; after the upgrade it must
    // become no stamp.
    AddInPreviousLayout(db, words.path(),
                        {"0, '15.07.1988', '09:30:12', '1988-07-15 09:30:12', '800', '001', '002', '003', '004', "
                         "'005', '006', '007', '008', '009'",
                         "1, '15.07.1988', '09:31:12', '1988-07-15 09:31:12', " + none,
                         "2, '16.07.1988', '00:00:00', '1988-07-16 00:00:00', " + none,
                         "3, '31.02.1988', '12:00:00', '1988-02-31 12:00:00', " + none});
    // The grouping column is "log" before the upgrade and "path" after, so the sums can be
    // compared across the two layouts.
    const auto query = [&db](const std::string& column) {
        return Sql(db).Rows("SELECT " + column + ", channel, count(*), round(sum(value), 4) FROM samples GROUP BY " +
                            column + ", channel");
    };
    const std::string before = query("log");
    // The upgrade must keep the log's id, digest and frame count, so rows that refer to log_id
    // stay valid.
    const std::string logRow = Sql(db).Rows("SELECT id, sha256, frames FROM logs");

    // The words log, already present in the old layout, is recognised after the upgrade, and the
    // sample is added to the upgraded archive.
    const Outcome run = Decode({"--sqlite", db, sample, words.path()});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "orbilog-decode: " + words.path() + ": already in the archive, skipped\n"
                       "orbilog-decode: " + db + ": 1 added, 1 already there, 0 could not be read\n");
    Sql sql(db);
    EXPECT_EQ(sql.Rows("PRAGMA user_version"), "3");
    EXPECT_EQ(sql.Rows("SELECT id, sha256, frames FROM logs WHERE path = ?1", {words.path()}), logRow);
    EXPECT_EQ(sql.Values(words.path()), JsonValues(words.path()));
    EXPECT_EQ(sql.Values(sample), JsonValues(sample));
    EXPECT_EQ(sql.Rows("SELECT path, channel, count(*), round(sum(value), 4) FROM samples WHERE path = ?1 "
                       "GROUP BY path, channel", {words.path()}),
              before);
    // log_id 1 is the words log added in the old layout; its impossible date now has a null stamp
    // and keeps the texts.
    EXPECT_EQ(sql.Rows("SELECT ifnull(stamp, date || ' ' || time) FROM frames WHERE frame = 3 AND log_id = 1"),
              "31.02.1988 12:00:00");
    // No table or view from the old layout may remain.
    EXPECT_EQ(sql.Rows("SELECT name FROM sqlite_schema WHERE name LIKE '%v1' OR name = 'channel_values'"), "");
}

}  // namespace
}  // namespace orbilog
