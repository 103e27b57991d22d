/*
 * Tests the number helpers that read and write text. ReadDecimal must accept only a text that is
 * wholly a decimal number, and must leave its output untouched when it refuses. ReadInteger keeps
 * the same rule for signed 64-bit integers. ToSignificantDigits must round a double to a fixed
 * count of digits, giving a sign, a digit string and a decimal exponent. The tables compare exact
 * values, and for zeros and infinities they also compare the sign.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "telemetry/NumberText.h"

namespace orbilog {
namespace {

constexpr double Infinity = std::numeric_limits<double>::infinity();

struct DecimalCase {
    const char* text;
    double value;
};

class ReadDecimalCases : public ::testing::TestWithParam<DecimalCase> {};

TEST_P(ReadDecimalCases, ReadsTheWholeText) {
    // The seed 42 is none of the expected values, so a reader that reports success without storing
    // anything still fails the comparison.
    double value = 42;
    ASSERT_TRUE(ReadDecimal(GetParam().text, value)) << GetParam().text;
    EXPECT_EQ(value, GetParam().value) << GetParam().text;
    // EXPECT_EQ treats -0.0 and 0.0 as equal, so the sign bit is checked on its own; this is what
    // holds "-0" and "-0.0001e-321" to a negative zero.
    EXPECT_EQ(std::signbit(value), std::signbit(GetParam().value)) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReadDecimalCases,
    ::testing::Values(DecimalCase{"12.75", 12.75}, DecimalCase{"+4", 4}, DecimalCase{"-0.5", -0.5},
                      DecimalCase{".5", 0.5}, DecimalCase{"5.", 5}, DecimalCase{"1e+2", 100},
                      DecimalCase{"2E-1", 0.2}, DecimalCase{"-0", -0.0}, DecimalCase{"1e-310", 1e-310},
                      // Out of range: too large gives infinity, too small zero, each with its sign.
                      DecimalCase{"1e400", Infinity}, DecimalCase{"-123.4e+307", -Infinity},
                      DecimalCase{"1e-400", 0.0}, DecimalCase{"-0.0001e-321", -0.0},
                      DecimalCase{"100000e-330", 0.0}, DecimalCase{"0.001e99999999999999999999", Infinity}));

TEST(ReadDecimal, RefusesWhatIsNotWhollyANumber) {
    for (const char* text : {"", "+", "-", ".", "e5", "1e", "1e+", "1,5", " 1", "1 ", "--1", "+-1", "0x10", "inf",
                             "nan", "1e5.0"}) {
        double value = 42;
        EXPECT_FALSE(ReadDecimal(text, value)) << '"' << text << '"';
        // A refused text must leave the seed 42 in place, so the reader may never store a partial
        // or guessed result before it rejects the text.
        EXPECT_EQ(value, 42) << '"' << text << '"';
    }
}

TEST(ReadDecimal, SinglePrecision) {
    float value = 0;
    ASSERT_TRUE(ReadDecimal("3530e-2", value));
    // "3530e-2" must round straight to the float nearest 35.3, the same float as the literal
    // 35.3f.
    EXPECT_EQ(value, 35.3f);
    ASSERT_TRUE(ReadDecimal("1e39", value));
    EXPECT_EQ(value, std::numeric_limits<float>::infinity());
}

TEST(ReadInteger, ReadsSignedDigitsThatFit) {
    std::int64_t value = 0;
    ASSERT_TRUE(ReadInteger("+7", value));
    EXPECT_EQ(value, 7);
    // The most negative int64 is accepted, while its magnitude, 9223372036854775808, is one past
    // the largest int64 and is refused below.
    ASSERT_TRUE(ReadInteger("-9223372036854775808", value));
    EXPECT_EQ(value, std::numeric_limits<std::int64_t>::min());
    for (const char* text : {"", "+", "+-1", "1.0", " 1", "9223372036854775808"}) {
        value = 5;
        EXPECT_FALSE(ReadInteger(text, value)) << '"' << text << '"';
        EXPECT_EQ(value, 5);
    }
}

TEST(ToSignificantDigits, RoundsCorrectly) {
    struct Case {
        double value;
        int count;
        bool negative;
        const char* digits;
        int exponent;
    };
    // Digits always has exactly count characters, padded with zeros, and Exponent is the power of
    // ten of the first digit. For example, -54.64 is 5.464e1, giving "5464000" and 1. 9.9996
    // rounded to four digits carries up to 10.00, giving "1000" and exponent 1. The exact tie
    // 0.125 rounds to the even "12". Zero gives all zeros with exponent 0.
    for (const Case& c : {Case{-54.64, 7, true, "5464000", 1}, Case{0.0052, 3, false, "520", -3},
                          Case{9.9996, 4, false, "1000", 1}, Case{1234.5, 1, false, "1", 3},
                          Case{0.125, 2, false, "12", -1}, Case{2.5e-300, 2, false, "25", -300},
                          Case{0.0, 3, false, "000", 0}}) {
        const SignificantDigits d = ToSignificantDigits(c.value, c.count);
        EXPECT_EQ(d.Negative, c.negative) << c.value;
        EXPECT_EQ(d.Digits, c.digits) << c.value;
        EXPECT_EQ(d.Exponent, c.exponent) << c.value;
    }
}

}  // namespace
}  // namespace orbilog
