/*
 * Checks that PlainDecimalText writes a float without an exponent and without trailing zeros,
 * placing the given separator text where the decimal point goes, and that PlainIntegerText writes
 * plain signed integers.
 */
#include <gtest/gtest.h>

#include "telemetry/Telemetry.h"

namespace orbilog {
namespace {

struct DecimalCase {
    float value;
    const char* separator;
    const char* expected;
};

class PlainDecimalCases : public ::testing::TestWithParam<DecimalCase> {};

TEST_P(PlainDecimalCases, Writes) {
    EXPECT_EQ(PlainDecimalText(GetParam().value, GetParam().separator), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PlainDecimalCases,
    ::testing::Values(DecimalCase{35.3f, ".", "35.3"}, DecimalCase{-54.64f, ".", "-54.64"},
                      DecimalCase{12.0f, ".", "12"}, DecimalCase{0.0f, ".", "0"}, DecimalCase{-0.0f, ".", "0"},
                      DecimalCase{0.01f, ".", "0.01"}, DecimalCase{-4514.4f, ".", "-4514.4"},
                      DecimalCase{4995.0f, ".", "4995"}, DecimalCase{1.23f, ",", "1,23"},
                      DecimalCase{-917.7f, "\u066B", "-917\u066B7"}, DecimalCase{1234567.0f, ".", "1234567"},
                      DecimalCase{12345678.0f, ".", "12345680"}, DecimalCase{0.0001234f, ".", "0.0001234"},
                      DecimalCase{2.0f / 3.0f, ".", "0.6666667"}, DecimalCase{1e20f, ".", "100000000000000000000"}));

TEST(PlainIntegerText, WritesPlainIntegers) {
    EXPECT_EQ(PlainIntegerText(0), "0");
    EXPECT_EQ(PlainIntegerText(1234567), "1234567");
    EXPECT_EQ(PlainIntegerText(-5), "-5");
}

}  // namespace
}  // namespace orbilog
