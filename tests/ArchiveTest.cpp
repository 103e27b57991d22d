// orbilog-decode --sqlite, checked with SQL.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "DecoderRun.h"
#include "Sha256.h"
#include "TestSupport.h"

namespace orbilog {
namespace {

using testing::Decode;
using testing::Header;
using testing::Outcome;
using testing::Row;
using testing::TempLog;
using Json = nlohmann::json;

// The archive, opened for the checks.
class Sql {
public:
    // Opened read-write without SQLITE_OPEN_CREATE, so a missing archive fails this EXPECT rather
    // than quietly creating an empty database; the destructor closes the handle in either case.
    explicit Sql(const std::string& path) {
        EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    }
    ~Sql() { sqlite3_close(db_); }

    // The first column of the first row, as text ("<null>", "<none>" when there is none).
    std::string Text(const std::string& sql) {
        // A failed prepare comes back as text starting with "<error>", so an EXPECT_EQ shows
        // SQLite's message instead of crashing. Only the first row is stepped, and the statement
        // is finalized whatever the step gave.
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            return std::string("<error> ") + sqlite3_errmsg(db_);
        std::string result = "<none>";
        if (sqlite3_step(statement) == SQLITE_ROW) {
            const auto* text = sqlite3_column_text(statement, 0);
            result = text ? reinterpret_cast<const char*>(text) : "<null>";
        }
        sqlite3_finalize(statement);
        return result;
    }
    long Count(const std::string& sql) { return std::stol(Text(sql)); }
    void Execute(const std::string& sql) {
        // ASSERT_EQ inside a void method returns from Execute only, not from the calling test.
        ASSERT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
    }

private:
    sqlite3* db_ = nullptr;
};

// Decodes path by itself through orbilog-decode's JSON and counts the non-null entries over every
// frame of "values"; the archive's sample rows for that log must match this count.
long NonNullValues(const std::string& path) {
    const Outcome run = Decode({path});
    EXPECT_EQ(run.status, 0) << run.err;
    const Json doc = Json::parse(run.out);
    long count = 0;
    for (const Json& frame : doc["values"])
        for (const Json& value : frame) count += value.is_null() ? 0 : 1;
    return count;
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Read in binary so no line-end translation changes the bytes whose hash is compared with the
    // archive's sha256.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

TEST(Archive, SamplesMatchTheJsonAndASecondRunAddsNothing) {
    // Frame 0 carries status words 60..69, frame 1 none, frame 2 a field of
    // channel 46 whose check fails (0 where 2 is right).
    const TempLog words(Header("880715 093012") + "\n" + Row(60, {800, 1, 2, 3, 4, 5, 6, 7, 8, 9}) + "\n" +
                        Row(0, {516, 90, 455, 304, 1, 2, 3, 4, 5, 6}) + "\n" + Header("880715 093112") + "\n" +
                        Row(10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) + "\n" + Header("880716 000000") + "\n" +
                        Row(40, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}).replace(36, 6, "461230") + "\n",
                        "words.raw");
    const std::string sample = ORBILOG_SAMPLES_DIR "/uo11-sample.raw";
    const std::string db = words.folder() + "/archive.db";
    // The missing path comes last, so both logs before it are archived even though the run ends
    // with status 1.
    const std::vector<std::string> args = {"--sqlite", db, words.path(), sample, words.folder() + "/missing.raw"};

    const Outcome first = Decode(args);
    EXPECT_EQ(first.status, 1);
    EXPECT_EQ(first.out, "");
    EXPECT_EQ(first.err, "orbilog-decode: " + words.folder() + "/missing.raw: No such file or directory\n");

    Sql sql(db);
    for (const std::string& path : {words.path(), sample}) {
        EXPECT_EQ(sql.Count("SELECT count(*) FROM samples WHERE log = " + Quoted(path)), NonNullValues(path)) << path;
        EXPECT_EQ(sql.Text("SELECT sha256 FROM logs WHERE path = " + Quoted(path)),
                  cli::Sha256Hex(FileBytes(path)));
    }
    // Three headers give three frames. Of the 40 fields (20 in frame 0 from rows 60 and 0, 10 in
    // each later frame), only the damaged channel 46 field is bad, giving 39 good and 1 bad.
    EXPECT_EQ(sql.Text("SELECT frames || ' ' || outcome || ' ' || good_values || ' ' || bad_values FROM logs "
                       "WHERE path = " + Quoted(words.path())),
              "3 complete 39 1");
    // Only frame 0 has a status row, so only it has d60 ("800") and d69 ("009"); the stamp "880715
    // 093012" gives both the dotted date and the ISO stamp.
    EXPECT_EQ(sql.Text("SELECT group_concat(frame || ' ' || date || ' ' || time || ' ' || ifnull(stamp, '-') || ' ' "
                       "|| ifnull(d60, '-') || ' ' || ifnull(d69, '-'), '; ') FROM frames JOIN logs ON id = log "
                       "WHERE path = " + Quoted(words.path())),
              "0 15.07.1988 09:30:12 1988-07-15 09:30:12 800 009; 1 15.07.1988 09:31:12 1988-07-15 09:31:12 - -; "
              "2 16.07.1988 00:00:00 1988-07-16 00:00:00 - -");
    // Channel 1 across every log: words.raw's reading 90 gives -54.64, and it is expected before
    // all of the sample log's channel 1 rows.
    EXPECT_EQ(sql.Text("SELECT group_concat(time || '=' || value, ' ') FROM samples WHERE channel = 1"),
              "09:30:12=-54.64 " + sql.Text("SELECT group_concat(time || '=' || value, ' ') FROM samples "
                                            "WHERE channel = 1 AND log = " + Quoted(sample)));
    // The field whose check fails leaves no sample row.
    EXPECT_EQ(sql.Text("SELECT count(*) FROM samples WHERE channel = 46 AND log = " + Quoted(words.path())), "0");

    const auto totals = [&] {
        return sql.Text("SELECT (SELECT count(*) FROM logs) || ' ' || (SELECT count(*) FROM frames) || ' ' || "
                        "(SELECT count(*) FROM channel_values)");
    };
    const std::string before = totals();
    // The sample goes in through standard input as "-" and is skipped even though no log was
    // archived under that path. Skips are not errors, so the status is 0.
    const Outcome second = Decode({"--sqlite", db, words.path(), "-"}, sample);
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.err, "orbilog-decode: " + words.path() + ": already in the archive, skipped\n"
                          "orbilog-decode: -: already in the archive, skipped\n");
    // Skipping adds no log, frame or channel_values row.
    EXPECT_EQ(totals(), before);
}

TEST(Archive, ALogThatFailsMidwayLeavesNoRows) {
    const TempLog early(Header("880715 093012") + "\n" + Row(0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) + "\n", "early.raw");
    const TempLog failing(Header("880715 093012") + "\n" + Row(0, {11, 2, 3, 4, 5, 6, 7, 8, 9, 10}) + "\n" +
                          Header("880715 093112") + "\n" + Header("880715 093212") + "\n", "failing.raw");
    const TempLog later(Header("880715 100000") + "\n" + Row(0, {21, 2, 3, 4, 5, 6, 7, 8, 9, 10}) + "\n", "later.raw");
    const std::string db = early.folder() + "/archive.db";
    ASSERT_EQ(Decode({"--sqlite", db, early.path()}).status, 0);
    {
        // Writing fails at a log's third frame, after its log row and first frames went in.
        Sql sql(db);
        // Only failing.raw has a frame 2 (three headers), so only it hits the trigger, after its
        // log row and frames 0 and 1 were inserted. The block closes this handle before the
        // decoder runs.
        sql.Execute("CREATE TRIGGER refuse BEFORE INSERT ON frames WHEN NEW.frame = 2 "
                    "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }
    // later.raw still follows the failing log, so one log's failure does not stop the next, though
    // the status becomes 1.
    const Outcome run = Decode({"--sqlite", db, failing.path(), later.path()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "orbilog-decode: " + failing.path() + ": not added to the archive: refused\n");

    Sql sql(db);
    // Two frames and 20 samples are frame 0 and its ten values from each of early.raw and
    // later.raw; none of failing.raw's rows stay.
    EXPECT_EQ(sql.Text("SELECT group_concat(path, ' ') FROM logs"), early.path() + " " + later.path());
    EXPECT_EQ(sql.Count("SELECT count(*) FROM frames"), 2);
    EXPECT_EQ(sql.Count("SELECT count(*) FROM channel_values WHERE log NOT IN (SELECT id FROM logs)"), 0);
    EXPECT_EQ(sql.Count("SELECT count(*) FROM samples"), 20);
}

TEST(Archive, AnArchiveThatIsNoDatabaseIsRefused) {
    // A plain text file under a database name, so opening it is refused with SQLite's own message.
    const TempLog notADatabase("plain text, not a database\n", "archive.db");
    const Outcome run = Decode({"--sqlite", notADatabase.path(), ORBILOG_SAMPLES_DIR "/uo11-sample.raw"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "orbilog-decode: " + notADatabase.path() + ": cannot open the archive: file is not a database\n");
}

TEST(Sha256, KnownDigests) {
    const struct {
        std::string bytes;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    // Both engines must give the same digests for the same bytes.
    for (const auto engine : {cli::Sha256::Engine::Fast, cli::Sha256::Engine::Portable}) {
        for (const auto& c : cases) {
            cli::Sha256 whole(engine);
            whole.Update(c.bytes);
            EXPECT_EQ(whole.HexDigest(), c.digest) << c.bytes.size();
            // The same in uneven pieces.
            cli::Sha256 pieces(engine);
            // Piece lengths run 1, 4, 13, 40, 121, ...; substr cuts the last piece short at the
            // end, and for empty input no Update is made.
            for (std::size_t at = 0, step = 1; at < c.bytes.size(); at += step, step = step * 3 + 1)
                pieces.Update(std::string_view(c.bytes).substr(at, step));
            EXPECT_EQ(pieces.HexDigest(), c.digest) << c.bytes.size();
        }
    }
}

}  // namespace
}  // namespace orbilog
