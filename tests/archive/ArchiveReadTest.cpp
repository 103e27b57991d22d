// Reading an archive for the history window: passes, trends, the frames of
// a pass, and the databases it refuses without touching them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "ArchiveFixtures.h"
#include "archive/Reader.h"
#include "support/DecoderRun.h"
#include "support/TestSupport.h"

namespace orbilog {
namespace {

using archive::ArchiveError;
using archive::ArchiveKind;
using archive::ArchiveReader;
using archive::Database;
using archive::Execute;
using archive::RecogniseArchive;
using archive::Statement;
using archive::TrendPoint;
using namespace testing;

Database OpenPlain(const std::string& path) { return archive::Connect(path, SQLITE_OPEN_READWRITE); }

// Two logs: the sample pass, and one whose second frame has no valid stamp
// and whose third frame comes before its first.
class ArchiveReadTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string sample = ORBILOG_SAMPLES_DIR "/uo11-sample.raw";
        const auto run = Decode({"--sqlite", db, sample, odd.path()});
        ASSERT_EQ(run.status, 0) << run.err;
    }

    TempLog odd{Header("880715 093012") + "\n" + Row(40, {516, 90, 455, 304, 1, 2, 3, 4, 5, 6}) + "\n" +
                    Header("881315 250000") + "\n" + Row(40, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) + "\n" +
                    Header("880715 092900") + "\n" + Row(40, {900, 2, 3, 4, 5, 6, 7, 8, 9, 10}) + "\n",
                "odd.raw"};
    std::string db = odd.folder() + "/archive.db";
};

TEST_F(ArchiveReadTest, TrendIsTheChannelsSamplesInStampOrder) {
    ArchiveReader reader(db);
    const Database check = OpenPlain(db);
    for (const int channel : {0, 40, 46, 59}) {
        Statement samples(check.get(),
                          "SELECT stamp, log_id, frame, value FROM samples WHERE channel = ?1 AND stamp IS NOT NULL "
                          "ORDER BY stamp, log_id, frame");
        samples.Bind(1, std::int64_t{channel});
        std::vector<TrendPoint> expected;
        while (samples.Step())
            expected.push_back({samples.Integer(0), samples.Integer(1), static_cast<int>(samples.Integer(2)),
                                samples.Real(3)});
        EXPECT_FALSE(expected.empty()) << channel;
        EXPECT_EQ(reader.Trend(channel), expected) << "channel " << channel;
    }
}

TEST_F(ArchiveReadTest, PassesAndTheFramesOfAPassAreTheArchives) {
    ArchiveReader reader(db);
    const auto passes = reader.Passes();
    ASSERT_EQ(passes.size(), 2u);
    // The odd log starts earlier (09:29:00 on 15.07.1988) than the sample.
    const auto& earliest = passes.front();
    EXPECT_EQ(earliest.Path, odd.path());
    EXPECT_EQ(earliest.Frames, 3);
    EXPECT_EQ(earliest.FirstStamp, 584962140);
    EXPECT_EQ(earliest.LastStamp, 584962212);
    EXPECT_EQ(earliest.GoodValues, 30);

    const Database check = OpenPlain(db);
    for (const auto& pass : passes) {
        const auto frames = reader.PassFrames(pass.Id);
        ASSERT_EQ(static_cast<std::int64_t>(frames.size()), pass.Frames);
        Statement samples(check.get(), "SELECT frame, channel, value, date, time FROM samples WHERE log_id = ?1");
        samples.Bind(1, pass.Id);
        std::size_t values = 0;
        while (samples.Step()) {
            const auto& frame = frames.at(static_cast<std::size_t>(samples.Integer(0)));
            EXPECT_EQ(frame.Values.at(static_cast<std::size_t>(samples.Integer(1))), samples.Real(2));
            EXPECT_EQ(frame.Date, samples.Text(3));
            EXPECT_EQ(frame.Time, samples.Text(4));
            ++values;
        }
        std::size_t held = 0;
        for (const auto& frame : frames)
            for (const auto& value : frame.Values) held += value.has_value();
        EXPECT_EQ(held, values);
    }
    EXPECT_EQ(reader.PassFrames(passes.front().Id).at(1).Date, "15.13.1988");
}

TEST_F(ArchiveReadTest, RefusedDatabasesAreLeftAsTheyWere) {
    const std::string foreign = odd.folder() + "/foreign.db";
    MakeDatabase(foreign, "PRAGMA journal_mode = WAL; CREATE TABLE logs (x); INSERT INTO logs VALUES (1)");
    const std::string newer = odd.folder() + "/newer.db";
    std::filesystem::copy_file(db, newer);
    Execute(OpenPlain(newer).get(), "PRAGMA user_version = 4");
    const std::string older = odd.folder() + "/older.db";
    MakeDatabase(older, PreviousLayout);

    const struct {
        std::string path;
        ArchiveKind kind;
    } cases[] = {
        {foreign, ArchiveKind::Foreign},
        {newer, ArchiveKind::Newer},
        {older, ArchiveKind::Older},
        {odd.path(), ArchiveKind::NotSqlite},
        {odd.folder() + "/missing.db", ArchiveKind::Unreadable},
    };
    for (const auto& c : cases) {
        const std::string before = ReadBytes(c.path);
        const auto files = std::distance(std::filesystem::directory_iterator(odd.folder()), {});
        EXPECT_EQ(RecogniseArchive(c.path).Kind, c.kind) << c.path;
        EXPECT_THROW(ArchiveReader{c.path}, ArchiveError) << c.path;
        EXPECT_EQ(ReadBytes(c.path), before) << c.path;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(odd.folder()), {}), files) << c.path;
        EXPECT_FALSE(std::filesystem::exists(c.path + "-wal")) << c.path;
        EXPECT_FALSE(std::filesystem::exists(c.path + "-shm")) << c.path;
    }
    EXPECT_EQ(RecogniseArchive(db).Kind, ArchiveKind::Archive);
}

// What the history window says of a database and what adding a log to it
// does come from one check: a database it calls an older archive is brought
// up to date, and one it calls foreign or newer is refused for that reason.
TEST(ArchiveRecognition, TheWindowAndTheWriterJudgeADatabaseAlike) {
    const std::string sample = ORBILOG_SAMPLES_DIR "/uo11-sample.raw";
    const struct {
        const char* name;
        std::string sql;
        ArchiveKind kind;
        std::string refusal;  // empty: the log is added
    } cases[] = {
        {"the layout before", PreviousLayout, ArchiveKind::Older, ""},
        {"the layout before's names with other columns",
         "CREATE TABLE logs (id); CREATE TABLE frames (log); CREATE TABLE channel_values (log)", ArchiveKind::Foreign,
         "not an Orbilog archive"},
        {"this layout's names with other columns",
         "CREATE TABLE logs (id); CREATE TABLE frames (log_id); CREATE TABLE readings (log_id, channel, readings); "
         "CREATE TABLE channels (channel); CREATE TABLE calibration (code); CREATE VIEW samples AS SELECT 1; "
         "PRAGMA user_version = 2;",
         ArchiveKind::Foreign, "not an Orbilog archive"},
        {"a newer layout", "CREATE TABLE logs (id INTEGER PRIMARY KEY); PRAGMA user_version = 4;", ArchiveKind::Newer,
         "made by a newer orbilog-decode (its layout is unknown here)"},
    };
    for (const auto& c : cases) {
        const TempLog folder("", "unused");
        const std::string db = folder.folder() + "/archive.db";
        MakeDatabase(db, c.sql);
        EXPECT_EQ(RecogniseArchive(db).Kind, c.kind) << c.name;
        const auto run = Decode({"--sqlite", db, sample});
        if (c.refusal.empty()) {
            EXPECT_EQ(run.status, 0) << c.name << ": " << run.err;
            EXPECT_EQ(RecogniseArchive(db).Kind, ArchiveKind::Archive) << c.name;
        } else {
            EXPECT_EQ(run.status, 1) << c.name;
            EXPECT_EQ(run.err, "orbilog-decode: " + db + ": cannot open the archive: " + c.refusal + "\n") << c.name;
        }
    }
}

}  // namespace
}  // namespace orbilog
