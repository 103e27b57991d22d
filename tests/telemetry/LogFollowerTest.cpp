// Following a growing log: piece by piece it must end where a load of the
// same bytes ends, and it must stop when the file stops being the same file.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "telemetry/Telemetry.h"
#include "support/TestSupport.h"

namespace orbilog {
namespace {

using namespace testing;
using State = LogFollower::State;

// Everything a load leaves in the store and the fields.
void ExpectSameResult(const TelemetryStore& got, const RecordedFields& gotFields, const TelemetryStore& want,
                      const RecordedFields& wantFields, const std::string& where) {
    EXPECT_EQ(got.CurrentFrame, want.CurrentFrame) << where;
    EXPECT_EQ(got.GoodValueCount, want.GoodValueCount) << where;
    EXPECT_EQ(got.BadValueCount, want.BadValueCount) << where;
    EXPECT_EQ(got.DigitalWords, want.DigitalWords) << where;
    EXPECT_EQ(got.FrameLabels, want.FrameLabels) << where;
    EXPECT_TRUE(got.FrameRecords == want.FrameRecords) << where;
    EXPECT_EQ(gotFields.last, wantFields.last) << where;
}

struct Loaded {
    std::unique_ptr<TelemetryStore> Store = std::make_unique<TelemetryStore>();
    RecordedFields Fields;
    LoadOutcome Outcome;
};

Loaded LoadOf(const std::string& content, bool everyWrite) {
    Loaded loaded;
    ResetTelemetry(*loaded.Store);
    loaded.Fields.everyWrite = everyWrite;
    TempLog log(content);
    loaded.Outcome = LoadRawLog(*loaded.Store, loaded.Fields, log.path());
    return loaded;
}

// The bytes up to and with the last item end: what has been read as whole items.
std::string ThroughLastItemEnd(const std::string& bytes) {
    const std::size_t end = bytes.find_last_of(",\r\n");
    return end == std::string::npos ? std::string() : bytes.substr(0, end + 1);
}

// A log with every kind of item: noise before the first header, CR LF, LF and
// CR line ends, a line of comma items, a bad item, a field that fails its
// check, a digital word, and a second frame.
std::string GrowingLog() {
    std::string damaged = Row(10, kReadings);
    damaged[17] ^= 1;
    return "noise\r\n" + Header("880715 093012") + "\r\n" + Row(0, kReadings) + "\r\n" + damaged + "\n" +
           Field(60, "A3F") + Row(61, kReadings).substr(0, 54) + "\r" + "  " + Row(20, kReadings) + "," +
           Row(30, kReadings) + "\r\nbad item\n" + Header("880715 093112") + "\r\n" + Row(0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) +
           "\r\n";
}

struct SplitCase {
    std::string name;
    std::vector<std::size_t> cuts;  // where the appended pieces end, in bytes of the log
    bool everyWrite = false;
};

class FollowInPieces : public ::testing::TestWithParam<SplitCase> {};

TEST_P(FollowInPieces, EndsWhereALoadOfTheSameBytesEnds) {
    const std::string log = GrowingLog();
    TempLog file("");
    auto store = std::make_unique<TelemetryStore>();
    ResetTelemetry(*store);
    RecordedFields fields;
    fields.everyWrite = GetParam().everyWrite;
    LogFollower follower(*store, fields);
    std::string reason;
    ASSERT_TRUE(follower.Open(file.path(), reason)) << reason;

    std::vector<std::size_t> cuts = GetParam().cuts;
    cuts.push_back(log.size());
    std::size_t done = 0;
    for (const std::size_t cut : cuts) {
        AppendBytes(file.path(), log.substr(done, cut - done));
        done = cut;
        const LogFollower::Step step = follower.ReadAppended();
        ASSERT_EQ(step.Result, State::Following) << step.Reason;
        EXPECT_TRUE(step.ReadBytes);
        EXPECT_EQ(follower.BytesRead(), cut);
        // A row waiting for its line end is not decoded yet: the fields show
        // what a load of the whole items so far shows.
        const Loaded want = LoadOf(ThroughLastItemEnd(log.substr(0, cut)), GetParam().everyWrite);
        ExpectSameResult(*store, fields, *want.Store, want.Fields, "after byte " + std::to_string(cut));
    }
    const Loaded full = LoadOf(log, GetParam().everyWrite);
    EXPECT_EQ(full.Outcome.Result, LoadOutcome::Kind::Complete);
    EXPECT_EQ(full.Fields.Last("Text3(3)"), "6 good / 1 bad raws");
    ExpectSameResult(*store, fields, *full.Store, full.Fields, "at the end");
    EXPECT_FALSE(follower.ReadAppended().ReadBytes);  // nothing new, nothing read
}

std::vector<std::size_t> EveryByte(std::size_t size) {
    std::vector<std::size_t> cuts;
    for (std::size_t at = 1; at < size; ++at) cuts.push_back(at);
    return cuts;
}

std::vector<SplitCase> SplitCases() {
    const std::string log = GrowingLog();
    const std::size_t header = log.find("UOSAT-2");
    const std::size_t secondHeader = log.find("UOSAT-2", header + 1);
    const std::size_t firstCrLf = log.find("\r\n", header);
    const std::size_t lastRow = log.rfind(Row(0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    return {
        {"CrLfCut", {firstCrLf + 1}},
        {"MarkerCut", {header + 3, secondHeader + 10}},
        {"StampCut", {header + 20}},
        {"RowCut", {lastRow + 1, lastRow + 30, lastRow + 59, lastRow + 60}},
        {"CommaItemsCut", {log.find(',') - 5, log.find(',') + 1}},
        {"EveryByte", EveryByte(log.size())},
        {"EveryByteEveryWrite", EveryByte(log.size()), true},
    };
}

INSTANTIATE_TEST_SUITE_P(Table, FollowInPieces, ::testing::ValuesIn(SplitCases()),
                         [](const auto& test) { return test.param.name; });

class LogFollowerTest : public ::testing::Test {
protected:
    void SetUp() override {
        store = std::make_unique<TelemetryStore>();
        ResetTelemetry(*store);
    }
    std::unique_ptr<TelemetryStore> store;
    RecordedFields fields;
};

// A row appended in the same look as a replacement or removal is read first;
// a file rewritten in place, though longer, is not taken for growth.
TEST_F(LogFollowerTest, StopsWhenTheFileShrinksIsRewrittenReplacedOrRemoved) {
    const std::string start = Header("880715 093012") + "\n" + Row(0, kReadings) + "\n";
    for (const std::string change : {"shrink", "rewrite", "replace", "remove", "rename"}) {
        TempLog file(start);
        LogFollower follower(*store, fields);
        std::string reason;
        ASSERT_TRUE(follower.Open(file.path(), reason));
        ASSERT_TRUE(follower.ReadAppended().ReadBytes);
        State expected = State::Replaced;
        std::string rows = "1 good / 0 bad raws";
        if (change == "shrink") {
            std::filesystem::resize_file(file.path(), 10);
            expected = State::Shrunk;
        } else if (change == "rewrite") {
            std::ofstream(file.path(), std::ios::binary | std::ios::trunc)
                << Header("990101 000000") << "\n" << Row(0, kReadings) << "\n" << start;
            expected = State::Rewritten;
        } else if (change == "replace") {
            AppendBytes(file.path(), Row(0, kReadings) + "\n");
            rows = "2 good / 0 bad raws";
            const std::string other = file.folder() + "/other.raw";
            std::ofstream(other, std::ios::binary) << start << start;
            std::error_code refused;
            std::filesystem::rename(other, file.path(), refused);
#ifdef _WIN32
            if (refused) continue;  // Windows lets no file be put in the place of one that is open
#endif
            ASSERT_FALSE(refused) << refused.message();
        } else if (change == "rename") {
            AppendBytes(file.path(), Row(0, kReadings) + "\n");
            rows = "2 good / 0 bad raws";
            std::error_code refused;
            std::filesystem::rename(file.path(), file.folder() + "/renamed.raw", refused);
#ifdef _WIN32
            if (refused) continue;  // Windows lets no open file be renamed
#endif
            ASSERT_FALSE(refused) << refused.message();
        } else {
            AppendBytes(file.path(), Row(0, kReadings) + "\n");
            rows = "2 good / 0 bad raws";
            std::filesystem::remove(file.path());
#ifdef _WIN32
            // Windows keeps the name of a removed file until its last user
            // closes it: the follower still sees the same file there.
            if (std::filesystem::exists(file.path())) continue;
#endif
        }
        const LogFollower::Step step = follower.ReadAppended();
        EXPECT_EQ(step.Result, expected) << change;
        EXPECT_FALSE(step.Reason.empty()) << change;
        if (change == "rename" || change == "remove") {
            EXPECT_EQ(step.Reason, "the file was " + change + "d");
        }
        // What was read stays; nothing more is read after the end.
        EXPECT_EQ(fields.Last("Text3(3)"), rows) << change;
        EXPECT_EQ(fields.Last("Text3(0)"), "15.07.1988") << change;
        EXPECT_EQ(follower.ReadAppended().Result, expected) << change;
    }
}

TEST_F(LogFollowerTest, StopsAtTheFiveHundredAndSecondHeaderAsACutLoadDoes) {
    std::string log;
    for (int frame = 0; frame < 501; ++frame) log += Header("880715 093012") + "\n" + Row(0, kReadings) + "\n";
    TempLog file(log);
    LogFollower follower(*store, fields);
    std::string reason;
    ASSERT_TRUE(follower.Open(file.path(), reason));
    EXPECT_EQ(follower.ReadAppended().Result, State::Following);
    AppendBytes(file.path(), Header("880715 100000") + "\n" + Row(0, kReadings) + "\n");
    EXPECT_EQ(follower.ReadAppended().Result, State::Truncated);

    const Loaded cut = LoadOf(log + Header("880715 100000") + "\n" + Row(0, kReadings) + "\n", false);
    EXPECT_EQ(cut.Outcome.Result, LoadOutcome::Kind::Truncated);
    ExpectSameResult(*store, fields, *cut.Store, cut.Fields, "after the cut");
}

TEST_F(LogFollowerTest, RefusesWhatIsNoRegularFile) {
    TempLog file("");
    LogFollower follower(*store, fields);
    std::string reason;
    EXPECT_FALSE(follower.Open(file.folder(), reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_FALSE(follower.Open(file.folder() + "/missing.raw", reason));
}

// Tells what the parser reported, as text.
class Recorder : public RawLogObserver {
public:
    void FrameHeader(int frame, std::string_view date, std::string_view time) override {
        seen.push_back("header " + std::to_string(frame) + " " + std::string(date) + " " + std::string(time));
    }
    void RowDecoded(int frame, std::string_view row) override {
        seen.push_back("row " + std::to_string(frame) + " " + std::string(row.substr(0, 6)));
    }
    std::vector<std::string> seen;
};

TEST_F(LogFollowerTest, TellsTheObserverOfEachHeaderAndDecodedRow) {
    Recorder recorder;
    TempLog file(GrowingLog());
    LogFollower follower(*store, fields, &recorder);
    std::string reason;
    ASSERT_TRUE(follower.Open(file.path(), reason));
    follower.ReadAppended();
    const auto row = [](int frame, const std::string& field) { return "row " + std::to_string(frame) + " " + field; };
    EXPECT_EQ(recorder.seen,
              (std::vector<std::string>{"header 0 15.07.1988 09:30:12", row(0, Field(0, 516)), row(0, Field(10, 516)),
                                        row(0, Field(60, "A3F")), row(0, Field(20, 516)), row(0, Field(30, 516)),
                                        "header 1 15.07.1988 09:31:12", row(1, Field(0, 1))}));
}

// DescribeRow judges each field as DecodeRow does.
TEST(DescribeRow, AgreesWithDecodeRow) {
    std::string blankInField3 = Row(0, kReadings);
    blankInField3[19] = ' ';
    std::string badCheck = Row(0, kReadings);
    badCheck[5] ^= 1;
    std::string lenientChannel = Row(0, kReadings);
    lenientChannel[6] = ' ';
    const std::vector<std::string> rows = {
        Row(0, kReadings),
        badCheck,
        blankInField3,
        lenientChannel,
        Field(60, "A3F") + Row(1, kReadings).substr(6, 54),
        Row(62, kReadings),  // digital words and channels 70 and 71
        "28304d" + Row(1, kReadings).substr(6, 54),
    };
    for (const std::string& row : rows) {
        auto store = std::make_unique<TelemetryStore>();
        ResetTelemetry(*store);
        RecordedFields fields;
        DecodeRow(*store, fields, row);
        std::uint64_t good = 0;
        std::uint64_t bad = 0;
        const auto described = DescribeRow(row);
        for (std::size_t k = 0; k < described.size(); ++k) {
            const RowField& field = described[k];
            good += field.Good ? 1 : 0;
            bad += !field.Good && field.Channel >= 0 && field.Channel < AnalogChannels ? 1 : 0;
            // The store keeps the last field of each channel.
            bool last = true;
            for (std::size_t later = k + 1; later < described.size(); ++later)
                last = last && described[later].Channel != field.Channel;
            if (!last) continue;
            if (field.Channel >= 0 && field.Channel < AnalogChannels) {
                EXPECT_EQ(field.Value, store->FrameRecords[0][static_cast<std::size_t>(field.Channel)]) << row;
                EXPECT_EQ(fields.Last("Text1(" + std::to_string(field.Channel) + ")"),
                          field.Good ? PlainDecimalText(field.Value, ".") : ".")
                    << row;
            } else if (field.Channel >= AnalogChannels && field.Channel < SlotsPerFrame) {
                EXPECT_EQ(field.Word, store->DigitalWords[static_cast<std::size_t>(field.Channel - AnalogChannels)])
                    << row;
                EXPECT_EQ(field.Value, NoValue);
            }
        }
        EXPECT_EQ(good, store->GoodValueCount) << row;
        EXPECT_EQ(bad, store->BadValueCount) << row;
    }
    const auto lenient = DescribeRow(lenientChannel);
    EXPECT_FALSE(lenient[1].Good);
    EXPECT_EQ(lenient[1].Channel, 1);  // a blank and a 1 read as channel 1
    const auto digital = DescribeRow(Field(60, "A3F") + Row(1, kReadings).substr(6, 54));
    EXPECT_FALSE(digital[0].Good);
    EXPECT_EQ(digital[0].Word, "A3F");
    EXPECT_FALSE(digital[1].Good);  // every field after the letter is bad
}

}  // namespace
}  // namespace orbilog
