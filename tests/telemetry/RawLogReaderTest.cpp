/*
 * Exercises LoadRawLog and RawLogParser on raw telemetry logs. The text is split into items at
 * line ends and at commas, with blanks stripped only at an item's start. A header item opens a new
 * frame and sets the date and time fields, and a 60-character item is decoded as a row into the
 * current frame. Counts of good and bad rows and values are written to named fields of a
 * RecordedFields sink. Each test starts from a freshly reset TelemetryStore and an empty sink, so
 * fields and counts build up across loads within one test.
 */
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include <filesystem>
#include <memory>
#include <stdexcept>

#include "telemetry/Telemetry.h"
#include "support/TestSupport.h"

namespace orbilog {
namespace {

using namespace testing;
using Kind = LoadOutcome::Kind;

class RawLogReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The store is created anew and reset for every test, so frame slots read NoValue until a
        // row fills them, which several tests rely on.
        store = std::make_unique<TelemetryStore>();
        ResetTelemetry(*store);
    }
    // The content goes to a temporary file that lives only for this call, and is loaded into the
    // fixture's own store and sink.
    LoadOutcome Load(const std::string& content) {
        TempLog log(content);
        return LoadRawLog(*store, fields, log.path());
    }
    std::unique_ptr<TelemetryStore> store;
    RecordedFields fields;
};

// One header and one row. The stamp "880715 093012" becomes the date 15.07.1988 and the time
// 09:30:12. That time goes to both Text3(1) and Text3(2) and to frame 0's label, because this
// frame is both the first and the last.
TEST_F(RawLogReaderTest, TheWorkedRoad) {
    const LoadOutcome outcome = Load(Header("880715 093012") + "\r\n" + Row(0, kReadings) + "\r\n");
    EXPECT_EQ(outcome.Result, Kind::Complete);
    EXPECT_EQ(store->CurrentFrame, 0);
    EXPECT_EQ(fields.Last("Text3(0)"), "15.07.1988");
    EXPECT_EQ(fields.Last("Text3(1)"), "09:30:12");
    EXPECT_EQ(fields.Last("Text3(2)"), "09:30:12");
    EXPECT_EQ(store->FrameLabels[0], "09:30:12");
    EXPECT_EQ(fields.Last("Text2"), "1 records");
    EXPECT_EQ(fields.Last("Text3(4)"), "10 good / 0 bad values");
    EXPECT_EQ(fields.Last("Text3(3)"), "1 good / 0 bad raws");
    for (int ch = 0; ch < 10; ++ch) {
        // Each channel of the row starting at channel 0 must hold its calibrated reading, and its
        // Text1 box must show that value with a point as separator.
        const float value = Calibrate(static_cast<std::int16_t>(ch), kReadings[static_cast<std::size_t>(ch)]);
        EXPECT_EQ(store->FrameRecords[0][static_cast<std::size_t>(ch)], value) << ch;
        EXPECT_EQ(fields.Last("Text1(" + std::to_string(ch) + ")"), PlainDecimalText(value, ".")) << ch;
    }
    EXPECT_EQ(fields.Last("Text1(1)"), "-54.64");
    EXPECT_EQ(fields.Last("Text1(3)"), "-23.19");
    // The sink is set busy exactly once, at the start, and idle exactly once, at the end.
    EXPECT_EQ(fields.busyChanges, (std::vector<bool>{true, false}));
    EXPECT_EQ(fields.writes.back().first, "Text3(3)");  // written once, at the end
    EXPECT_EQ(fields.CountWrites("Text3(3)"), 1);
}

// The same log with each kind of line end, and split by commas.
class LineEnds : public RawLogReaderTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(LineEnds, SplitTheSameItems) {
    const std::string eol = GetParam();
    // The junk before the first header is not counted, and neither is the empty item. The comma
    // splits two rows after leading blanks. Rows 0, 10 and 20 of frame 0 and row 0 of frame 1 make
    // four good raws, with 40 good values, and "bad item" is the one bad raw.
    const std::string log = "junk" + eol + Header("880715 093012") + eol + Row(0, kReadings) + eol + "  " +
                            Row(10, kReadings) + "," + Row(20, kReadings) + eol + eol + "bad item" + eol +
                            Header("880715 093112") + eol + Row(0, kReadings);
    EXPECT_EQ(Load(log).Result, Kind::Complete);
    EXPECT_EQ(store->CurrentFrame, 1);
    EXPECT_EQ(fields.Last("Text3(3)"), "4 good / 1 bad raws");
    EXPECT_EQ(fields.Last("Text3(4)"), "40 good / 0 bad values");
    // Channel 29 comes from the comma-split row that starts at channel 20, so the comma really did
    // end one row and begin the next.
    EXPECT_EQ(store->FrameRecords[0][29], Calibrate(29, 6));
    EXPECT_EQ(store->FrameRecords[1][0], Calibrate(0, 516));
    // Frame 1 received only a row for channels 0 to 9, so channel 10 stays NoValue; a new frame
    // does not carry values over from the previous one.
    EXPECT_EQ(store->FrameRecords[1][10], NoValue);
}

INSTANTIATE_TEST_SUITE_P(Table, LineEnds, ::testing::Values("\r\n", "\n", "\r"));

TEST_F(RawLogReaderTest, BlanksOnlyLeadTabsAndQuotesAreCharacters) {
    const std::string row = Row(0, kReadings);
    Load(Header("880715 093012") + "\n" + "\t" + row + "\n" + "\"" + row.substr(1) + "\n" + row + " \n" +
         "x,\n" + row + "\n");
    // The tab and the trailing blank make 61 characters; the quote is an
    // ordinary character, so that item is a 60-character row, all of it bad.
    EXPECT_EQ(fields.Last("Text3(3)"), "2 good / 3 bad raws");
    // A 60-character item counts as a good raw even when all its fields fail. So the quote-led
    // item adds one good raw and ten bad values, and the final row adds one good raw and ten good
    // values. The tab-led item, the item with a trailing blank, and "x" are the three bad raws.
    EXPECT_EQ(fields.Last("Text3(4)"), "10 good / 10 bad values");
}

struct StampCase {
    std::string item;
    std::string date;
    std::string time;
};

class Stamps : public RawLogReaderTest, public ::testing::WithParamInterface<StampCase> {};

TEST_P(Stamps, GiveDateAndTime) {
    // Each stamp character is copied into the date and time by position, without checking that it
    // is a digit. Years below 70 get the prefix 20 and the rest 19, so "5A" gives 205A and " 8"
    // gives "20 8". A stamp with no time leaves only the colons. A time cut short is filled with
    // whatever follows the stamp, here the start of the next header. A header preceded by other
    // text is still found, and trailing text is ignored. The single byte \xE9 comes out as its
    // two-byte UTF-8 form.
    Load(GetParam().item + "\n");
    EXPECT_EQ(fields.Last("Text3(0)"), GetParam().date);
    EXPECT_EQ(fields.Last("Text3(1)"), GetParam().time);
    EXPECT_EQ(store->FrameLabels[0], GetParam().time);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Stamps,
    ::testing::Values(StampCase{Header("880715 093012"), "15.07.1988", "09:30:12"},
                      StampCase{Header("690101 000000"), "01.01.2069", "00:00:00"},
                      StampCase{Header("700101 235959"), "01.01.1970", "23:59:59"},
                      StampCase{Header("5A0101 120000"), "01.01.205A", "12:00:00"},
                      StampCase{Header("050102"), "02.01.2005", "::"},
                      StampCase{Header(" 80715 093012"), "15.07.20 8", "09:30:12"},     // twelve blanks
                      StampCase{"QST de G3 " + Header("880715 093012trailing"), "15.07.1988", "09:30:12"},
                      StampCase{Header("880715 0930") + Header("990101 111111"), "15.07.1988", "09:30:UO"},
                      StampCase{Header("88\xE9" "715 093012"), "15.\xC3\xA9" "7.1988", "09:30:12"}));

TEST_F(RawLogReaderTest, NearMarkersAreBadItems) {
    const std::string row = Row(0, kReadings);
    // Near-copies of the header text, one differing in letter case and one in spacing, are not
    // headers. They open no frame (still "1 records") and count as two bad raws.
    Load(Header("880715 093012") + "\nUoSAT-2           880715 093012\nUOSAT-2          880715 093012\n");
    EXPECT_EQ(fields.Last("Text2"), "1 records");
    EXPECT_EQ(fields.Last("Text3(3)"), "0 good / 2 bad raws");
}

TEST_F(RawLogReaderTest, ItemsBeforeTheFirstHeaderAreIgnored) {
    const std::string row = Row(0, kReadings);
    // The row and the other items before the first header are neither decoded nor counted, so
    // channel 0's slot stays NoValue and its box is never written.
    Load(row + "\nnoise\n\n" + Header("880715 093012") + "\n" + Row(10, kReadings) + "\n");
    EXPECT_EQ(fields.Last("Text3(3)"), "1 good / 0 bad raws");
    EXPECT_EQ(store->FrameRecords[0][0], NoValue);
    EXPECT_EQ(fields.Last("Text1(0)"), "<unwritten>");
    EXPECT_EQ(store->FrameRecords[0][10], Calibrate(10, 516));
}

TEST_F(RawLogReaderTest, SixtyCharacterItemsAreRowsOrDropped) {
    std::string failsLayout = Row(0, kReadings);
    // Changing this one character breaks the row layout. A layout failure makes a 60-character
    // item disappear, counted neither good nor bad, just like the header padded to 60 characters,
    // which also opens no new frame.
    failsLayout[13] = '3';
    std::string headerOfSixty = Header("880715 093012");
    headerOfSixty += std::string(60 - headerOfSixty.size(), ' ');
    std::string allFieldsBad = Row(0, kReadings);
    // XOR with 1 changes the check character of every field (the sixth of each six), so every
    // field fails its check while the row layout still passes.
    for (int k = 0; k < 10; ++k) allFieldsBad[static_cast<std::size_t>(6 * k + 5)] ^= 1;

    Load(Header("880715 093012") + "\n" + failsLayout + "\n" + headerOfSixty + "\n" + allFieldsBad + "\n");
    EXPECT_EQ(fields.Last("Text3(3)"), "1 good / 0 bad raws");
    EXPECT_EQ(fields.Last("Text3(4)"), "0 good / 10 bad values");
    EXPECT_EQ(fields.Last("Text2"), "1 records");
    EXPECT_EQ(store->CurrentFrame, 0);
}

TEST_F(RawLogReaderTest, HeadersAndEmptyLinesOnly) {
    // Three headers with only empty or blank items between them. Each header rewrites the record
    // count. Text3(1) keeps the first time and is written once, and Text3(2) takes the latest.
    // With no row decoded, the value counts are never written.
    Load(Header("880715 093012") + "\n\n\n" + Header("880715 093112") + "\n   \n" + Header("880715 093212"));
    EXPECT_EQ(fields.Last("Text3(3)"), "0 good / 0 bad raws");
    EXPECT_EQ(fields.Last("Text2"), "3 records");
    EXPECT_EQ(fields.CountWrites("Text2"), 3);
    EXPECT_EQ(fields.Last("Text3(1)"), "09:30:12");
    EXPECT_EQ(fields.Last("Text3(2)"), "09:32:12");
    EXPECT_EQ(fields.CountWrites("Text3(1)"), 1);
    EXPECT_EQ(store->FrameLabels[2], "09:32:12");
    EXPECT_EQ(fields.Last("Text3(4)"), "<unwritten>");
}

TEST_F(RawLogReaderTest, ALineFeedAfterACommaIsNoPartOfTheRow) {
    // If the line end after a comma were kept with the next item, that row would be 61 characters
    // long and bad. Here both rows count as good, and only "x" is bad.
    Load(Header("880715 093012") + "\r\nx,\n" + Row(0, kReadings) + ",\r\n" + Row(10, kReadings));
    EXPECT_EQ(fields.Last("Text3(3)"), "2 good / 1 bad raws");
}

TEST_F(RawLogReaderTest, ALongItemIsClassifiedWithoutBeingKept) {
    const std::string filler(300000, 'x');
    // Items of 300000 filler characters are still searched for a header. The first item's header
    // sets the first time, and the last item's header sets the date to 16.07.1988. The middle
    // item, which is filler only, is the one bad raw.
    Load(filler + Header("880715 093012") + filler + "\n" + filler + "\n" + filler + Header("880716 101010") + "\n");
    EXPECT_EQ(fields.Last("Text3(1)"), "09:30:12");
    EXPECT_EQ(fields.Last("Text3(0)"), "16.07.1988");
    EXPECT_EQ(fields.Last("Text3(3)"), "0 good / 1 bad raws");
}

TEST_F(RawLogReaderTest, GoodFieldsOfChannels70To99CountOnlyAsGood) {
    // Channels 90 to 99 have no slot in a frame: their good fields raise GoodValueCount and the
    // value text, yet every slot of frame 0 stays NoValue.
    Load(Header("880715 093012") + "\n" + Row(90, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) + "\n");
    EXPECT_EQ(store->GoodValueCount, 10u);
    EXPECT_EQ(fields.Last("Text3(4)"), "10 good / 0 bad values");
    for (const float value : store->FrameRecords[0]) EXPECT_EQ(value, NoValue);
}

TEST_F(RawLogReaderTest, NoFrameHeader) {
    // The frame is set to 9 beforehand to show that a load with no header still sets CurrentFrame
    // back to 0. The load reports NoFrameHeader and writes only the raw count, showing zero good
    // and zero bad.
    store->CurrentFrame = 9;
    const LoadOutcome outcome = Load(Row(0, kReadings) + "\nnoise\n");
    EXPECT_EQ(outcome.Result, Kind::NoFrameHeader);
    EXPECT_EQ(store->CurrentFrame, 0);
    EXPECT_EQ(fields.writes.size(), 1u);
    EXPECT_EQ(fields.Last("Text3(3)"), "0 good / 0 bad raws");
    EXPECT_EQ(store->GoodValueCount, 0u);
}

TEST_F(RawLogReaderTest, TheFileEndsRightAfterTheFirstHeader) {
    // A header at the very end of the file, with no line end after it, still opens a frame and
    // makes the load Complete.
    EXPECT_EQ(Load("\n\n" + Header("880715 093012")).Result, Kind::Complete);
    EXPECT_EQ(fields.Last("Text2"), "1 records");
    EXPECT_EQ(fields.Last("Text3(3)"), "0 good / 0 bad raws");
}

TEST_F(RawLogReaderTest, AFiveHundredSecondHeaderStopsTheLoad) {
    // Frames 0 to 500 load, each with one good row and one bad item, giving 501 records and 501 of
    // each kind of raw. The header after frame 500 ends the load as Truncated. The last label,
    // 00:08:20, is 500 seconds, matching reading 500 in that frame's row.
    const std::string log = NumberedFrames(503, "\n", "bad\n");
    const LoadOutcome outcome = Load(log);
    EXPECT_EQ(outcome.Result, Kind::Truncated);
    EXPECT_EQ(store->CurrentFrame, 500);
    EXPECT_EQ(fields.Last("Text2"), "501 records");
    EXPECT_EQ(fields.Last("Text3(2)"), "00:08:20");
    EXPECT_EQ(store->FrameLabels[500], "00:08:20");
    EXPECT_EQ(store->FrameRecords[500][0], Calibrate(0, 500));
    EXPECT_EQ(fields.Last("Text3(3)"), "501 good / 501 bad raws");
    EXPECT_EQ(fields.Last("Text1(0)"), PlainDecimalText(Calibrate(0, 500), "."));
}

TEST_F(RawLogReaderTest, UnreadableFilesWriteNoField) {
    // Each unreadable path must give CannotRead with the exact reason shown and must write no
    // field, yet the sink still goes busy and then idle.
    TempLog folder("x");
    std::vector<std::pair<std::string, std::string>> cases = {
        {folder.folder() + "/missing.raw", "No such file or directory"},
        {folder.folder() + "/missing/log.raw", "No such file or directory"},
        {folder.folder(), "Is a directory"},
    };
#ifdef _WIN32
    // NUL is the Windows null device, which is not a regular file.
    cases.push_back({"NUL", "Not a regular file"});
#else
    const std::string fifo = folder.folder() + "/pipe.raw";
    // Opening a FIFO for reading blocks until a writer opens it, so this case hangs unless the
    // loader rejects the path before the open would block.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    cases.push_back({fifo, "Not a regular file"});  // refused at once, not left waiting for a writer
    // /dev/zero is a character device that never ends, and it must be refused in the same way as
    // the FIFO.
    cases.push_back({"/dev/zero", "Not a regular file"});
#endif
    for (const auto& [path, reason] : cases) {
        RecordedFields local;
        store->CurrentFrame = 4;
        const LoadOutcome outcome = LoadRawLog(*store, local, path);
        EXPECT_EQ(outcome.Result, Kind::CannotRead) << path;
        EXPECT_EQ(outcome.Reason, reason) << path;
        EXPECT_TRUE(local.writes.empty()) << path;
        EXPECT_EQ(local.busyChanges, (std::vector<bool>{true, false})) << path;
    }
}

// Names are UTF-8 on every platform; Windows gets them as UTF-16, so a name
// outside the ANSI code page opens as well as one inside it.
TEST_F(RawLogReaderTest, NamesBeyondAsciiOpen) {
    for (const std::string name : {"Messung-\xC3\x9C" "berflug.raw", "\xCE\xA9-\xE6\x97\xA5\xE6\x9C\xAC.raw"}) {
        TempLog log(Header("880715 093012") + "\r\n" + Row(0, kReadings) + "\r\n", name);
        RecordedFields local;
        ResetTelemetry(*store);
        const LoadOutcome outcome = LoadRawLog(*store, local, log.path());
        // On failure the reason is printed, so an open that failed on the non-ASCII name shows
        // why.
        EXPECT_EQ(outcome.Result, Kind::Complete) << outcome.Reason;
        EXPECT_EQ(local.Last("Text3(3)"), "1 good / 0 bad raws");
        EXPECT_EQ(store->FrameRecords[0][1], Calibrate(1, 90));
    }
}

// Open files of this process: counted in /proc/self/fd where there is one.
// On Windows, where a file open elsewhere in the process cannot be opened
// exclusively, 1 when path is held open and 0 when it is not.
std::size_t OpenFilesOn([[maybe_unused]] const std::string& path) {
#ifdef _WIN32
    // A UTF-8 name never has fewer bytes than its UTF-16 code units, so path.size() wide
    // characters are always enough, and the resize then trims to the count actually written.
    std::wstring wide(path.size(), L'\0');
    wide.resize(static_cast<std::size_t>(
        MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), wide.data(), static_cast<int>(wide.size()))));
    // Share mode 0 makes this open fail with ERROR_SHARING_VIOLATION while another handle to the
    // file exists; a successful handle is closed at once, so the probe itself keeps nothing open.
    const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION ? 1 : 0;
    CloseHandle(handle);
    return 0;
#else
    std::size_t count = 0;
    // The count includes the descriptor that this iteration itself uses. That extra descriptor is
    // the same before and after the load, so only a descriptor left open by the loader changes the
    // result.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
#endif
}

// A sink whose writes fail: the exception leaves the load, idle still follows
// busy, and the file is closed.
TEST_F(RawLogReaderTest, AnExceptionLeavesTheSinkIdleAndTheFileClosed) {
    struct FailingFields : RecordedFields {
        // The third write is recorded first and then throws, so the sink holds three writes and
        // the exception leaves the loader partway through the load.
        void Write(FieldId field, std::string_view text) override {
            RecordedFields::Write(field, text);
            if (writes.size() == 3) throw std::runtime_error("sink full");
        }
    };
    TempLog log(Header("880715 093012") + "\n" + Row(0, kReadings) + "\n");
    // Measured before the load, so a file the loader failed to close would show up afterwards as a
    // larger count, or on Windows as 1.
    const std::size_t before = OpenFilesOn(log.path());

    FailingFields failing;
    EXPECT_THROW(LoadRawLog(*store, failing, log.path()), std::runtime_error);
    EXPECT_EQ(failing.writes.size(), 3u);
    // The exception did not skip the idle step: busy and idle still arrive as a pair.
    EXPECT_EQ(failing.busyChanges, (std::vector<bool>{true, false}));
    EXPECT_EQ(OpenFilesOn(log.path()), before);
}

TEST_F(RawLogReaderTest, FeedingInAnyPiecesGivesTheSameResult) {
    // The text "pre" before the header is ignored. The other items are the row ending in a lone
    // CR, the row after leading blanks, "x" after a comma, a second header and a row of channels
    // 60 to 69. Together they make three good raws and one bad raw.
    const std::string log = "pre\r\n" + Header("880715 093012") + "\r\n" + Row(0, kReadings) + "\r  " +
                            Row(10, kReadings) + ",x\r\n\r\n" + Header("880715 093112") + "\n" + Row(60, kReadings);
    RecordedFields whole;
    auto reference = std::make_unique<TelemetryStore>();
    ResetTelemetry(*reference);
    RawLogParser once(*reference, whole);
    once.Feed(log);
    once.Finish();
    ASSERT_EQ(whole.Last("Text3(3)"), "3 good / 1 bad raws");

    // Piece sizes of 1, 2, 7 and 61 cut the CR LF pairs, the header and the 60-character rows at
    // different points. Each split must give the same sequence of writes, frames, labels and
    // digital words as a single Feed.
    for (std::size_t piece : {1u, 2u, 7u, 61u}) {
        RecordedFields split;
        ResetTelemetry(*store);
        RawLogParser parser(*store, split);
        for (std::size_t i = 0; i < log.size(); i += piece) parser.Feed(std::string_view(log).substr(i, piece));
        parser.Finish();
        EXPECT_EQ(split.writes, whole.writes) << piece;
        EXPECT_EQ(store->FrameRecords, reference->FrameRecords) << piece;
        EXPECT_EQ(store->FrameLabels, reference->FrameLabels) << piece;
        EXPECT_EQ(store->DigitalWords, reference->DigitalWords) << piece;
    }
}

TEST_F(RawLogReaderTest, ASinkOfLastTextsEndsWithTheSameTexts) {
    std::string damaged = Row(20, kReadings);
    // Position 27 falls in the reading of field 4 of the row starting at channel 20, so the blank
    // is out of set and makes channels 24 to 29 bad for that row in frame 1.
    damaged[27] = ' ';
    const std::string log = Header("880715 093012") + "\n" + Row(0, kReadings) + "\n" + Row(20, kReadings) + "\n" +
                            Header("880715 093112") + "\n" + Row(0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) + "\n" +
                            Row(60, kReadings) + "\n" + damaged + "\n";
    TempLog file(log);
    RecordedFields every;
    ResetTelemetry(*store);
    LoadRawLog(*store, every, file.path());
    RecordedFields lastOnly;
    // With everyWrite false, Text3(4) and Text1(0) each end up with one write, although both
    // change more than once during the load. The last texts must still equal those of the sink
    // that kept every write, with the raw count still written last.
    lastOnly.everyWrite = false;
    ResetTelemetry(*store);
    LoadRawLog(*store, lastOnly, file.path());

    EXPECT_EQ(lastOnly.last, every.last);
    EXPECT_EQ(lastOnly.CountWrites("Text3(4)"), 1);
    EXPECT_EQ(lastOnly.CountWrites("Text1(0)"), 1);
    EXPECT_EQ(lastOnly.writes.back().first, "Text3(3)");
    // The damaged row is decoded last, so channel 29's box ends as "." and not with the value from
    // frame 0.
    EXPECT_EQ(lastOnly.Last("Text1(29)"), ".");
    // Channel 1's last text comes from frame 1's row of readings 1 to 10, not from frame 0's row.
    EXPECT_EQ(lastOnly.Last("Text1(1)"), "-67.7");
}

}  // namespace
}  // namespace orbilog
