// Adding logs the way the window does: one at a time, counted, and giving
// the same archive as orbilog-decode --sqlite on the same logs.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ArchiveFixtures.h"
#include "archive/AddLogs.h"
#include "archive/Reader.h"
#include "support/DecoderRun.h"
#include "support/TestSupport.h"

namespace orbilog {
namespace {

using archive::Database;
using namespace testing;

// Every row of the archive but the time each log was added, as text.
std::vector<std::string> Content(const std::string& path) {
    sqlite3* raw = nullptr;
    sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    const Database db(raw);
    std::vector<std::string> rows;
    for (const char* sql :
         {"SELECT id, path, sha256, frames, outcome, good_values, bad_values, first_stamp, last_stamp, bytes FROM logs "
          "ORDER BY id",
          "SELECT log_id, frame, stamp, date, time, d60, d61, d62, d63, d64, d65, d66, d67, d68, d69 FROM frames "
          "ORDER BY log_id, frame",
          "SELECT log_id, channel, hex(readings) FROM readings ORDER BY log_id, channel",
          "SELECT channel, reading, value FROM calibration ORDER BY channel, reading", "PRAGMA user_version"}) {
        sqlite3_stmt* query = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db.get(), sql, -1, &query, nullptr), SQLITE_OK) << sqlite3_errmsg(db.get());
        while (sqlite3_step(query) == SQLITE_ROW) {
            std::string row = sql;
            for (int c = 0; c < sqlite3_column_count(query); ++c) {
                const auto* text = sqlite3_column_text(query, c);
                row += "|" + (text ? std::string(reinterpret_cast<const char*>(text)) : std::string("<null>"));
            }
            rows.push_back(std::move(row));
        }
        sqlite3_finalize(query);
    }
    return rows;
}

TEST(AddLogs, GivesTheArchiveOfSqliteAndCountsEachLog) {
    const TempLog one(Header("880715 093012") + "\n" + Row(40, {516, 90, 455, 304, 1, 2, 3, 4, 5, 6}) + "\n" +
                          Header("880715 093112") + "\n" + Row(0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) + "\n",
                      "one.raw");
    const std::string sample = ORBILOG_SAMPLES_DIR "/uo11-sample.raw";
    const std::string missing = one.folder() + "/missing.raw";
    const std::vector<std::string> logs = {one.path(), sample, missing, one.path()};

    const std::string bySqlite = one.folder() + "/sqlite.db";
    EXPECT_EQ(Decode({"--sqlite", bySqlite, one.path(), sample, missing, one.path()}).status, 1);

    const std::string byWindow = one.folder() + "/window.db";
    std::vector<std::size_t> progress;
    const archive::AddLogsTally tally = archive::AddLogsToArchive(
        byWindow, logs, [&](std::size_t done, std::size_t total) { progress.push_back(done * 10 + total); },
        [] { return false; });
    EXPECT_EQ(tally.Added, 2);
    EXPECT_EQ(tally.AlreadyThere, 1);
    EXPECT_EQ(tally.Failed, 1);
    // The reasons name the log, as a window shows them, without the decoder's name.
    EXPECT_EQ(tally.Notes, missing + ": No such file or directory\n" + one.path() + ": already in the archive, skipped\n");
    EXPECT_EQ(tally.Refused, "");
    EXPECT_EQ(progress, (std::vector<std::size_t>{14, 24, 34, 44}));

    const auto expected = Content(bySqlite);
    EXPECT_GT(expected.size(), 60000u);
    EXPECT_EQ(Content(byWindow), expected);
}

TEST(AddLogs, CancelLeavesTheLogsNotYetBegun) {
    const TempLog one(Header("880715 093012") + "\n" + Row(40, {516, 90, 455, 304, 1, 2, 3, 4, 5, 6}) + "\n");
    const std::string sample = ORBILOG_SAMPLES_DIR "/uo11-sample.raw";
    const std::string db = one.folder() + "/archive.db";
    int asked = 0;
    const archive::AddLogsTally tally =
        archive::AddLogsToArchive(db, {one.path(), sample}, nullptr, [&asked] { return ++asked > 1; });
    EXPECT_EQ(tally.Added, 1);
    EXPECT_EQ(tally.AlreadyThere + tally.Failed, 0);
    EXPECT_EQ(archive::ArchiveReader(db).Passes().size(), 1u);
}

// A database that is no archive is the archive's fault, not the logs': it is
// said at once, no log is tried, and the file stays as it was.
TEST(AddLogs, ARefusedArchiveIsSaidAndNoLogIsTried) {
    const TempLog notes("CREATE TABLE notes (text);", "notes.sql");
    const std::string db = notes.folder() + "/notes.db";
    MakeDatabase(db, "CREATE TABLE notes (text); INSERT INTO notes VALUES ('x');");
    const std::string before = ReadBytes(db);
    std::size_t progressed = 0;
    const archive::AddLogsTally tally = archive::AddLogsToArchive(
        db, {ORBILOG_SAMPLES_DIR "/uo11-sample.raw"}, [&](std::size_t, std::size_t) { ++progressed; }, {});
    EXPECT_EQ(tally.Refused, "not an Orbilog archive");
    EXPECT_EQ(tally.Added + tally.AlreadyThere + tally.Failed, 0);
    EXPECT_EQ(progressed, 0u);
    EXPECT_EQ(ReadBytes(db), before);
}

TEST(AddLogs, AFolderGivesItsLogsAndThoseOfItsSubFolders) {
    const TempLog top("x", "a.raw");
    const std::filesystem::path folder = top.folder();
    std::filesystem::create_directories(folder / "station" / "pass");
    for (const char* name : {"station/b.TXT", "station/pass/c.raw", "station/pass/c.raw.ana", "notes.md"})
        std::ofstream(folder / name) << "x";
    EXPECT_EQ(archive::LogsInFolder(folder.string()),
              (std::vector<std::string>{(folder / "a.raw").string(), (folder / "station/b.TXT").string(),
                                        (folder / "station/pass/c.raw").string()}));
}

}  // namespace
}  // namespace orbilog
