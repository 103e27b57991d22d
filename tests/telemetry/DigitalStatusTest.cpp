/*
 * Checks how digital words are read as hexadecimal and how the status points built on them become
 * text. ParseHex turns a word's text into bits. StatusPoints places each point in a word and a
 * bit. StatusPointText names the point with its set or clear text, and StatusPointShownText puts
 * "no data" in place of the state when the word is empty. The last test fills the words through
 * LoadRawLog from a real status row instead of writing them into the store directly.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "telemetry/Telemetry.h"
#include "support/TestSupport.h"

namespace orbilog {
namespace {

struct HexCase {
    const char* text;
    std::int32_t expected;
};

class ParseHexCases : public ::testing::TestWithParam<HexCase> {};

TEST_P(ParseHexCases, Reads) { EXPECT_EQ(ParseHex(GetParam().text), GetParam().expected) << GetParam().text; }

// The "0x" and "&H" prefixes are optional in either case. Blanks are skipped, reading stops at the
// first non-hex character ("1G3" gives 1), and text without digits gives 0. Only the low 32 bits
// stay, so "FFFFFFFF" wraps to -1 and "123456789" loses its leading 1.
INSTANTIATE_TEST_SUITE_P(Table, ParseHexCases,
                         ::testing::Values(HexCase{"0x1F", 31}, HexCase{"0X1F", 31}, HexCase{"&H1F", 31},
                                           HexCase{"&h1f", 31}, HexCase{"1F", 31}, HexCase{"", 0},
                                           HexCase{"0X", 0}, HexCase{"XYZ", 0}, HexCase{"1G3", 1},
                                           HexCase{"fff", 4095}, HexCase{" 1 2", 0x12}, HexCase{"0", 0},
                                           HexCase{"FFFFFFFF", -1}, HexCase{"123456789", 0x23456789}));

struct LineCase {
    int point;
    const char* word;   // the text of the point's word, "" before it arrives
    const char* line;   // StatusPointText: an empty word reads as all clear
    const char* shown;  // the window's line: "no data" for an empty word
};

class StatusLines : public ::testing::TestWithParam<LineCase> {};

// A point whose word has not arrived keeps its name in the window's line;
// "no data" stands where its state would.
TEST_P(StatusLines, NameThePointAndItsState) {
    auto store = std::make_unique<TelemetryStore>();
    const LineCase c = GetParam();
    // Each word holds twelve points, so point / 12 picks the word this case writes; every other
    // word stays empty.
    store->DigitalWords[static_cast<std::size_t>(c.point / 12)] = c.word;
    EXPECT_EQ(StatusPointText(*store, c.point), c.line);
    EXPECT_EQ(StatusPointShownText(*store, c.point), c.shown);
}

// Point 0 is bit 11 of word 0, so "800" sets it and "7FF" clears it. Point 10 is bit 1, set by
// "002". Point 17 is bit 6 of word 1, clear in "FBF". Points 23 and 95 are bit 0 of their words.
// An empty word gives the clear text, which is not always an off state, as "SAVE" and "NO" show.
INSTANTIATE_TEST_SUITE_P(
    Table, StatusLines,
    ::testing::Values(LineCase{0, "", "Ch  #0 : 145 MHz Power OFF", "Ch  #0 : 145 MHz Power no data"},
                      LineCase{0, "800", "Ch  #0 : 145 MHz Power ON", "Ch  #0 : 145 MHz Power ON"},
                      LineCase{0, "7FF", "Ch  #0 : 145 MHz Power OFF", "Ch  #0 : 145 MHz Power OFF"},
                      LineCase{9, "004", "Ch  #9 : OBC Bootstrap PROM", "Ch  #9 : OBC Bootstrap PROM"},
                      LineCase{10, "002", "Ch #10 : OBC Eror Count 1", "Ch #10 : OBC Eror Count 1"},
                      LineCase{10, "FFD", "Ch #10 : OBC Error Count 0", "Ch #10 : OBC Error Count 0"},
                      LineCase{10, "", "Ch #10 : OBC Error Count 0", "Ch #10 : OBC Error Count no data"},
                      LineCase{17, "FBF", "Ch #17 : Magnetorquers SAVE", "Ch #17 : Magnetorquers SAVE"},
                      LineCase{17, "", "Ch #17 : Magnetorquers SAVE", "Ch #17 : Magnetorquers no data"},
                      LineCase{23, "001", "Ch #23 : 2401 MHz PSK NRZIC", "Ch #23 : 2401 MHz PSK NRZIC"},
                      LineCase{23, "FFE", "Ch #23 : 2401 MHz PSK NRZI", "Ch #23 : 2401 MHz PSK NRZI"},
                      LineCase{41, "", "Ch #41 : DCE Clock Rate 0.9", "Ch #41 : DCE Clock Rate no data"},
                      LineCase{83, "", "Ch #83 : DSR Write compl. NO", "Ch #83 : DSR Write compl. no data"},
                      LineCase{95, "fff", "Ch #95 : OBC TLM Port 1", "Ch #95 : OBC TLM Port 1"},
                      LineCase{95, "1G3", "Ch #95 : OBC TLM Port 1", "Ch #95 : OBC TLM Port 1"},
                      LineCase{95, "FFE", "Ch #95 : OBC TLM Port 0", "Ch #95 : OBC TLM Port 0"},
                      LineCase{95, "", "Ch #95 : OBC TLM Port 0", "Ch #95 : OBC TLM Port no data"}));

TEST(StatusPoints, EveryPointWithoutDataIsNamed) {
    auto store = std::make_unique<TelemetryStore>();
    for (int point = 0; point < StatusPointCount; ++point) {
        const std::string line = StatusPointShownText(*store, point);
        // Points below 10 get a second blank after "Ch" so that the colons line up; the checks
        // also require a non-empty name that does not start with a blank.
        const std::string start = (point < 10 ? "Ch  #" : "Ch #") + std::to_string(point) + " : ";
        ASSERT_TRUE(line.starts_with(start) && line.ends_with(" no data")) << line;
        EXPECT_GT(line.size(), start.size() + std::string(" no data").size()) << line;
        EXPECT_NE(line[start.size()], ' ') << line;
    }
}

TEST(StatusPoints, TheTableFollowsThePointNumbers) {
    // The table is indexed by point, and bits count down from 11 within each word: point 13, for
    // example, is word 1, bit 10.
    for (int point = 0; point < StatusPointCount; ++point) {
        const StatusPoint& entry = StatusPoints()[static_cast<std::size_t>(point)];
        EXPECT_EQ(entry.Point, point);
        EXPECT_EQ(entry.Word, point / 12);
        EXPECT_EQ(entry.Bit, 11 - point % 12);
        EXPECT_FALSE(entry.TextSet.empty());
    }
    EXPECT_EQ(StatusPoints()[75].TextSet, "Space Dust 1");
    EXPECT_EQ(StatusPoints()[82].TextClear, "Space Dust 0");
}

TEST(StatusPoints, DecimalDigitsAreReadAsHexadecimal) {
    auto store = std::make_unique<TelemetryStore>();
    store->DigitalWords[2] = "123";  // 0x123: bits 8, 5, 1 and 0
    std::set<int> expected = {24 + 3, 24 + 6, 24 + 10, 24 + 11};
    // Points 27/28 and 29/30 share their texts, so judge by the bit itself.
    std::set<int> set;
    // Bit b of word 2 is point 24 + 11 - b, so bits 8, 5, 1 and 0 give points 27, 30, 34 and 35.
    for (int point = 24; point < 36; ++point)
        if (ParseHex(store->DigitalWords[2]) & (1 << StatusPoints()[static_cast<std::size_t>(point)].Bit))
            set.insert(point);
    EXPECT_EQ(set, expected);
    // Point 27 is bit 8, which decimal 123 (0x7B) would leave clear, so its set text shows that
    // the digits are read as hexadecimal.
    EXPECT_EQ(StatusPointText(*store, 27), "Ch #27 : CCD Int. Periode 1");
    EXPECT_EQ(StatusPointText(*store, 28), "Ch #28 : CCD Int. Periode 0");
    EXPECT_EQ(StatusPointText(*store, 30), "Ch #30 : CCD Amplifier Gain 1");
    EXPECT_EQ(StatusPointText(*store, 34), "Ch #34 : Geiger A Power ON");
    EXPECT_EQ(StatusPointText(*store, 35), "Ch #35 : Geiger B Power ON");
    EXPECT_EQ(StatusPointText(*store, 33), "Ch #33 : DSR Mode RESET");
}

TEST(StatusPoints, ReadTheWordsAfreshAtEachCallAndSurviveAReset) {
    auto store = std::make_unique<TelemetryStore>();
    // A new store has every word empty, so every point ends with its clear text.
    for (int point = 0; point < StatusPointCount; ++point)
        EXPECT_TRUE(StatusPointText(*store, point).ends_with(StatusPoints()[static_cast<std::size_t>(point)].TextClear)) << point;
    const std::string before = StatusPointText(*store, 0);
    store->DigitalWords[0] = "800";
    // ResetTelemetry leaves DigitalWords as they are, and StatusPointText reads the word again at
    // each call, so point 0 now reads ON while the earlier string still says OFF.
    ResetTelemetry(*store);
    EXPECT_EQ(before, "Ch  #0 : 145 MHz Power OFF");
    EXPECT_EQ(StatusPointText(*store, 0), "Ch  #0 : 145 MHz Power ON");
}

TEST(StatusPoints, HexLettersInAStatusRowMakeItBadYetReachTheLines) {
    using testing::Field;
    using testing::Header;
    // Channels 60 to 69 as a real status row; the first reading holds letters.
    std::string row = "605BC" + std::string("0");  // bad: letters in the reading
    // Fields 61 to 69 carry the readings 111 to 999, so word n reads as its digit three times;
    // with the six-character first field, the ten fields make 60 characters.
    for (int ch = 61; ch < 70; ++ch) row += Field(ch, (ch - 60) * 111);
    ASSERT_EQ(row.size(), 60u);
    testing::TempLog log(Header("880715 093012") + "\n" + row + "\n");
    auto store = std::make_unique<TelemetryStore>();
    ResetTelemetry(*store);
    testing::RecordedFields fields;
    ASSERT_EQ(LoadRawLog(*store, fields, log.path()).Result, LoadOutcome::Kind::Complete);

    EXPECT_EQ(fields.Last("Text3(3)"), "1 good / 0 bad raws");
    EXPECT_EQ(fields.Last("Text3(4)"), "0 good / 0 bad values");  // all bad, none of them analog
    // The letters reach word 0 unchanged, and word 9 gets channel 69's reading.
    EXPECT_EQ(store->DigitalWords[0], "5BC");
    EXPECT_EQ(store->DigitalWords[1], "111");
    EXPECT_EQ(store->DigitalWords[9], "999");
    // 0x5BC sets bits 10, 8, 7, 5, 4, 3 and 2: points 1, 3, 4, 6, 7, 8 and 9.
    EXPECT_EQ(StatusPointText(*store, 0), "Ch  #0 : 145 MHz Power OFF");
    EXPECT_EQ(StatusPointText(*store, 1), "Ch  #1 : 435 MHz Power ON");
    EXPECT_EQ(StatusPointText(*store, 2), "Ch  #2 : 2401 MHz Power OFF");
    EXPECT_EQ(StatusPointText(*store, 3), "Ch  #3 : TLM Mode Select DWELL");
    EXPECT_EQ(StatusPointText(*store, 6), "Ch  #6 : OBC Power ON");
    EXPECT_EQ(StatusPointText(*store, 9), "Ch  #9 : OBC Bootstrap PROM");
    // Point 11 is bit 0, which is clear in 0x5BC, so it shows its clear text.
    EXPECT_EQ(StatusPointText(*store, 11), "Ch #11 : OBC Bootstrap A");
    // Word 1 reads 0x111: bits 8, 4 and 0, points 15, 19 and 23.
    EXPECT_EQ(StatusPointText(*store, 15), "Ch #15 : Boom Deployment HOLD");
    EXPECT_EQ(StatusPointText(*store, 19), "Ch #19 : Y Magnetorquers OFF");
    EXPECT_EQ(StatusPointText(*store, 23), "Ch #23 : 2401 MHz PSK NRZIC");
    // Point 22 is bit 1, which is clear in 0x111.
    EXPECT_EQ(StatusPointText(*store, 22), "Ch #22 : 435 MHz PSK NRZI");
}

}  // namespace
}  // namespace orbilog
