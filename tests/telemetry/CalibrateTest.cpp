#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "telemetry/Telemetry.h"

namespace orbilog {
namespace {

struct CalibrationCase {
    int channel;
    int reading;
    float expected;
};

class CalibrateCases : public ::testing::TestWithParam<CalibrationCase> {};

TEST_P(CalibrateCases, GivesTheRoundedValue) {
    const CalibrationCase c = GetParam();
    const float value = Calibrate(static_cast<std::int16_t>(c.channel), c.reading);
    EXPECT_EQ(value, c.expected) << "channel " << c.channel << " reading " << c.reading;
    EXPECT_FALSE(std::signbit(value) && value == 0.0f) << "negative zero";
    EXPECT_EQ(CalibratedValue(c.channel, c.reading), value);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CalibrateCases,
    ::testing::Values(CalibrationCase{1, 90, -54.64f},      // 15-digit form is exactly a half
                      CalibrationCase{13, 1, 0.01f},        // 0.005 goes up
                      CalibrationCase{2, 455, 0.0f},        // -0.0035 becomes +0
                      CalibrationCase{32, 0, 0.0f},         // product is -0
                      CalibrationCase{50, 0, -4514.4f},     // lowest of any channel
                      CalibrationCase{51, 999, 4995.0f},    // highest of any channel
                      CalibrationCase{0, 999, -917.7f},     // factor taken from the constant
                      CalibrationCase{59, 999, -103.7f},    // temperature at full scale
                      CalibrationCase{28, 304, 35.3f},      // a hair below 35.3 before rounding
                      CalibrationCase{13, 3, 0.02f},        // 0.015 goes up
                      CalibrationCase{11, 0, 95.65f}));     // 95.6522 goes down

// The value table built with the library holds, for each pair, Calibrate's
// value and its plain decimal text, and finds the pair's reading back.
TEST(Calibrate, EveryPairIsAValueInRangeWithAtMostTwoDecimalsAsTheTableHoldsIt) {
    for (int ch = 0; ch < AnalogChannels; ++ch) {
        for (int x = 0; x < 1000; ++x) {
            const float value = Calibrate(static_cast<std::int16_t>(ch), x);
            ASSERT_NE(value, NoValue);
            ASSERT_GE(value, -4514.4f);
            ASSERT_LE(value, 4995.0f);
            ASSERT_FALSE(value == 0.0f && std::signbit(value)) << ch << " " << x;
            ASSERT_EQ(std::bit_cast<std::uint32_t>(CalibratedValue(ch, x)), std::bit_cast<std::uint32_t>(value));
            ASSERT_EQ(CalibratedText(ch, x), PlainDecimalText(value, ".")) << ch << " " << x;
            const int reading = ReadingOf(ch, value);
            ASSERT_GE(reading, 0) << ch << " " << x;
            ASSERT_EQ(CalibratedValue(ch, reading), value) << ch << " " << x;
            // The shorter road Calibrate takes gives exactly the value of the decimal rounding.
            ASSERT_EQ(value, CalibrateByDecimalText(static_cast<std::int16_t>(ch), x)) << ch << " " << x;
            const double cents = static_cast<double>(value) * 100.0;
            ASSERT_NEAR(cents, std::round(cents), 0.05) << ch << " " << x;
        }
    }
}

}  // namespace
}  // namespace orbilog
