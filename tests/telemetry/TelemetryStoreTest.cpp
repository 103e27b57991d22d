/*
 * Checks that ResetTelemetry clears a store's per-log data (the value counts, every frame label
 * and every frame record, which it fills with NoValue) while leaving CurrentFrame, DigitalWords
 * and LogPath as they were. It also checks the channel table a reset leaves behind: named analog
 * channels, units where expected, and blank slots past AnalogChannels.
 */
#include <gtest/gtest.h>

#include <memory>

#include "telemetry/Telemetry.h"

namespace orbilog {
namespace {

TEST(ResetTelemetry, EmptiesFramesLabelsAndCountsButKeepsFrameAndWords) {
    auto store = std::make_unique<TelemetryStore>();
    store->CurrentFrame = 7;
    store->DigitalWords[3] = "5BC";
    store->LogPath = "/tmp/x.raw";
    store->GoodValueCount = 5;
    store->BadValueCount = 2;
    store->FrameLabels[500] = "12:00:00";
    // Both a far frame and slot and the first ones are written, so the reset has to reach the
    // whole of both arrays.
    store->FrameRecords[500][69] = 1.5f;
    store->FrameRecords[0][0] = 2.5f;

    ResetTelemetry(*store);

    EXPECT_EQ(store->GoodValueCount, 0u);
    EXPECT_EQ(store->BadValueCount, 0u);
    // ASSERT inside the loop stops at the first entry that fails rather than reporting every one.
    for (const std::string& label : store->FrameLabels) ASSERT_TRUE(label.empty());
    for (const FrameRecord& frame : store->FrameRecords)
        for (const float value : frame) ASSERT_EQ(value, NoValue);
    EXPECT_EQ(store->CurrentFrame, 7);
    EXPECT_EQ(store->DigitalWords[3], "5BC");
    EXPECT_EQ(store->LogPath, "/tmp/x.raw");
}

TEST(ChannelTable, HoldsTheSixtyNamesAndUnits) {
    auto store = std::make_unique<TelemetryStore>();
    // The table is read only after a reset, so these values must be present once ResetTelemetry
    // has run.
    ResetTelemetry(*store);
    const auto& table = store->ChannelTable;
    EXPECT_EQ(table[0].Name, "Solar Array -Y current");
    EXPECT_EQ(table[0].Unit, "mA");
    EXPECT_EQ(table[1].Unit, "\xC2\xB5T");  // micro sign
    // The literal is split so that the hex escape does not take in the C, which is a hex digit.
    EXPECT_EQ(table[11].Unit, "\xC2\xB0" "C");  // degree sign
    EXPECT_EQ(table[31].Name, " -10V Line Current");
    EXPECT_EQ(table[51].Name, "+14V Line Current");
    EXPECT_EQ(table[51].Unit, "V");
    EXPECT_EQ(table[59].Name, "CCD Camera Temp");
    // Channels 4 to 9 and 12 are named but have no unit, so the next loop skips them.
    for (int ch : {4, 5, 6, 7, 8, 9, 12}) {
        EXPECT_FALSE(table[static_cast<std::size_t>(ch)].Name.empty()) << ch;
        EXPECT_TRUE(table[static_cast<std::size_t>(ch)].Unit.empty()) << ch;
    }
    for (int ch = 0; ch < AnalogChannels; ++ch) {
        if (ch >= 4 && ch <= 9) continue;
        if (ch == 12) continue;
        EXPECT_FALSE(table[static_cast<std::size_t>(ch)].Unit.empty()) << ch;
    }
    // Slots from AnalogChannels up to SlotsPerFrame have neither a name nor a unit.
    for (int ch = AnalogChannels; ch < SlotsPerFrame; ++ch) {
        EXPECT_TRUE(table[static_cast<std::size_t>(ch)].Name.empty());
        EXPECT_TRUE(table[static_cast<std::size_t>(ch)].Unit.empty());
    }
}

}  // namespace
}  // namespace orbilog
