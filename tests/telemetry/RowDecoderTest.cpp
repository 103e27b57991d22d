/*
 * Tests DecodeRow on single rows of ten six-character fields. Each field holds a two-character
 * channel, a three-character reading and a check character. The decoder counts good and bad
 * values, stores calibrated values and readings in the current frame, keeps the reading text of
 * digital channels, and writes each analogue channel's Text1 box. DecodeLastField pads with nine
 * fields of channels 70 to 78, so only the tenth field changes anything visible. Other tests cover
 * an out-of-set character, a failed check, a repeated channel, the frame index and rows of the
 * wrong length.
 */
#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <memory>

#include "telemetry/FieldCheck.h"
#include "telemetry/Telemetry.h"
#include "support/TestSupport.h"

namespace orbilog {
namespace {

using namespace testing;

class RowDecoderTest : public ::testing::Test {
protected:
    void SetUp() override {
        store = std::make_unique<TelemetryStore>();
        ResetTelemetry(*store);
    }
    // Nine good fields of channels 70..78, which change nothing but the good
    // count, then the field under test as field 9.
    void DecodeLastField(const std::string& field) {
        std::string row;
        for (int k = 0; k < 9; ++k) row += Field(70 + k, 0);
        row += field;
        // Stops the test if the field under test is not exactly six characters, since the row must
        // be exactly 60.
        ASSERT_EQ(row.size(), 60u);
        DecodeRow(*store, fields, row);
    }
    std::unique_ptr<TelemetryStore> store;
    RecordedFields fields;
};

struct FieldCase {
    std::string field;
    bool good;
    int channel;       // whose slot and box the field changes, or -1
    float value;       // the slot's value afterwards
    const char* box;   // the box's text afterwards
};

class FieldCases : public RowDecoderTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(FieldCases, ChecksAndStores) {
    const FieldCase c = GetParam();
    DecodeLastField(c.field);
    // Nine good values come from the padding fields, plus one if the tested field passes.
    EXPECT_EQ(store->GoodValueCount, 9u + (c.good ? 1u : 0u));
    // The rule on its own, as the demodulator uses it, judges the field alike.
    EXPECT_EQ(FieldPasses(c.field), c.good);
    // A bad field is counted as bad only when its channel has a slot; a field whose channel reads
    // as negative or as 75 changes no count at all.
    EXPECT_EQ(store->BadValueCount, (!c.good && c.channel >= 0) ? 1u : 0u);
    if (c.channel >= 0) {
        EXPECT_EQ(store->FrameRecords[0][static_cast<std::size_t>(c.channel)], c.value);
        if (c.good) {
            // The value's reading is kept beside it: the field's digits 2 to 4.
            int reading = -1;
            // The reading characters are at offsets 2 to 4, so for "28304D" the stored reading
            // must be 304.
            std::from_chars(c.field.data() + 2, c.field.data() + 5, reading);
            EXPECT_EQ(store->FrameReadings[0][static_cast<std::size_t>(c.channel)], reading);
        }
        EXPECT_EQ(fields.Last("Text1(" + std::to_string(c.channel) + ")"), c.box);
    }
    int boxWrites = 0;
    // Counts writes to any Text1 box: exactly one for a field whose channel has a slot, and none
    // for any other field.
    for (const auto& write : fields.writes) boxWrites += write.first.rfind("Text1(", 0) == 0 ? 1 : 0;
    EXPECT_EQ(boxWrites, c.channel >= 0 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FieldCases,
    ::testing::Values(FieldCase{"051235", true, 5, 1.23f, "1.23"},
                      FieldCase{"28304D", true, 28, 35.3f, "35.3"},
                      FieldCase{"28304d", true, 28, 35.3f, "35.3"},
                      FieldCase{"010908", true, 1, -54.64f, "-54.64"},
                      FieldCase{Field(2, 455), true, 2, 0.0f, "0"},
                      FieldCase{"051236", false, 5, NoValue, "."},      // check fails
                      FieldCase{"0A1234", false, 0, NoValue, "."},      // reads as channel 0
                      FieldCase{" 51234", false, 5, NoValue, "."},      // blank then 5
                      FieldCase{".51234", false, 0, NoValue, "."},      // 0.5 rounds to even 0
                      FieldCase{"05123G", false, 5, NoValue, "."},      // check character out of set
                      FieldCase{"-51234", false, -1, 0, ""},            // negative channel: nothing
                      FieldCase{"751239", false, -1, 0, ""},            // bad channel 75: nothing
                      FieldCase{Field(99, 999), true, -1, 0, ""}));  // good channel 99

TEST_F(RowDecoderTest, DigitalFieldsKeepTheirReadingText) {
    DecodeLastField("601236");  // good: 6^0^1^2^3 = 6
    EXPECT_EQ(store->DigitalWords[0], "123");
    EXPECT_EQ(store->FrameRecords[0][60], NoValue);
    EXPECT_EQ(store->GoodValueCount, 10u);
    // A digital channel writes no Text1 box; its slot stays NoValue and only DigitalWords receives
    // the reading text.
    for (const auto& write : fields.writes) EXPECT_NE(write.first.rfind("Text1(", 0), 0u);

    // A letter in the reading makes it bad, yet the word still arrives.
    DecodeLastField("615BC0");
    EXPECT_EQ(store->DigitalWords[1], "5BC");
    // 19 is the first call's 10 plus only the nine padding fields, so the bad digital field is
    // counted neither good nor bad.
    EXPECT_EQ(store->GoodValueCount, 19u);
    EXPECT_EQ(store->BadValueCount, 0u);

    // A bad field whose first characters read 62 still hands over its reading.
    DecodeLastField("62abc0");
    EXPECT_EQ(store->DigitalWords[2], "abc");
}

TEST_F(RowDecoderTest, AnOutOfSetCharacterMakesTheRestOfTheRowBad) {
    std::string row = Row(0, {100, 200, 300, 400, 500, 600, 700, 800, 900, 999});
    // The blank is out of set. Fields 0 to 2 stay good, and fields 3 to 9 are all marked bad and
    // shown as ".", even those whose own characters would pass.
    row[6 * 3 + 2] = ' ';  // field 3's reading
    DecodeRow(*store, fields, row);
    EXPECT_EQ(store->GoodValueCount, 3u);
    EXPECT_EQ(store->BadValueCount, 7u);
    EXPECT_EQ(fields.Last("Text1(2)"), "-23.61");
    for (int ch = 3; ch <= 9; ++ch) {
        EXPECT_EQ(store->FrameRecords[0][static_cast<std::size_t>(ch)], NoValue) << ch;
        EXPECT_EQ(fields.Last("Text1(" + std::to_string(ch) + ")"), ".") << ch;
    }
    EXPECT_EQ(fields.Last("Text3(4)"), "3 good / 7 bad values");
}

TEST_F(RowDecoderTest, AFailedCheckLeavesTheNextFieldToItself) {
    std::string row = Row(10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    // Swapping between '0' and '1' always changes the check character, whatever the original was,
    // so field 0 surely fails.
    row[5] = row[5] == '0' ? '1' : '0';  // field 0's check character
    DecodeRow(*store, fields, row);
    EXPECT_EQ(store->GoodValueCount, 9u);
    EXPECT_EQ(store->BadValueCount, 1u);
    EXPECT_EQ(fields.Last("Text1(10)"), ".");
    // Field 1, for channel 11, is judged on its own and shown, although the field before it
    // failed.
    EXPECT_EQ(fields.Last("Text1(11)"), "95.07");
}

TEST_F(RowDecoderTest, TheLastFieldOfAChannelWinsAndCountsAccumulate) {
    DecodeRow(*store, fields, Row(0, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
    EXPECT_EQ(fields.Last("Text3(4)"), "10 good / 0 bad values");
    std::string second = Row(0, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100});
    second[5] = second[5] == '0' ? '1' : '0';
    // The second row goes into the same frame. Its bad field overwrites channel 0 with NoValue,
    // and the counts add up to 10+9 good and 0+1 bad, rewritten after each row.
    DecodeRow(*store, fields, second);
    EXPECT_EQ(store->FrameRecords[0][0], NoValue);
    EXPECT_EQ(fields.Last("Text1(0)"), ".");
    EXPECT_EQ(fields.Last("Text3(4)"), "19 good / 1 bad values");
    EXPECT_EQ(fields.CountWrites("Text3(4)"), 2);
}

TEST_F(RowDecoderTest, WritesIntoCurrentFrameWithAPoint) {
    store->CurrentFrame = 3;
    DecodeLastField("051235");
    // Values go to FrameRecords[CurrentFrame], so frame 3 receives 1.23 and frame 0 stays
    // untouched.
    EXPECT_EQ(store->FrameRecords[3][5], 1.23f);
    EXPECT_EQ(store->FrameRecords[0][5], NoValue);
    EXPECT_EQ(fields.Last("Text1(5)"), "1.23");
}

TEST_F(RowDecoderTest, RefusesARowOfAnotherLengthOrAFrameOutOfRange) {
    const std::string row = Row(0, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100});
    store->DigitalWords[0] = "abc";
    // A heap copy of every frame is taken before the refused calls and compared after them,
    // proving that a refused row writes nothing anywhere.
    const auto frames = std::make_unique<std::array<FrameRecord, FrameCapacity>>(store->FrameRecords);
    struct Case {
        std::string row;
        std::int16_t frame;
    };
    // Lengths 59, 61 and 0 are refused, as are frame indexes below 0 or at FrameCapacity and
    // above; INT16_MIN and INT16_MAX test the ends of the int16 frame field.
    for (const Case& c : {Case{row.substr(0, 59), 0}, Case{row + "0", 0}, Case{"", 0}, Case{row, -1},
                          Case{row, FrameCapacity}, Case{row, INT16_MIN}, Case{row, INT16_MAX}}) {
        store->CurrentFrame = c.frame;
        EXPECT_FALSE(DecodeRow(*store, fields, c.row)) << c.row.size() << " " << c.frame;
    }
    EXPECT_TRUE(*frames == store->FrameRecords);
    EXPECT_EQ(store->DigitalWords[0], "abc");
    // Refused rows change neither count.
    EXPECT_EQ(store->GoodValueCount + store->BadValueCount, 0u);
    EXPECT_TRUE(fields.writes.empty());

    store->CurrentFrame = FrameCapacity - 1;  // the last frame is still taken
    EXPECT_TRUE(DecodeRow(*store, fields, row));
    EXPECT_EQ(store->FrameRecords[FrameCapacity - 1][5], Calibrate(5, 60));
}

}  // namespace
}  // namespace orbilog
