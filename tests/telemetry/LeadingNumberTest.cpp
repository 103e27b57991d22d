/*
 * Checks LeadingNumber, which reads the number at the start of a text, and LeadingHexNumber, which
 * reads hexadecimal digits; text that has no readable number gives 0 rather than an error.
 */
#include <gtest/gtest.h>

#include "telemetry/Telemetry.h"

namespace orbilog {
namespace {

struct NumberCase {
    const char* text;
    double expected;
};

class LeadingNumberCases : public ::testing::TestWithParam<NumberCase> {};

TEST_P(LeadingNumberCases, Reads) {
    EXPECT_EQ(LeadingNumber(GetParam().text), GetParam().expected) << '"' << GetParam().text << '"';
}

// Blanks, tabs and line feeds are skipped, even inside the number and its exponent, but a carriage
// return or quote stops the reading. A comma ends the number, "&H" switches to hexadecimal, and an
// exponent without digits is dropped.
INSTANTIATE_TEST_SUITE_P(
    Table, LeadingNumberCases,
    ::testing::Values(NumberCase{"12", 12}, NumberCase{" 1 2", 12}, NumberCase{"\t-3.5e1", -35},
                      NumberCase{"\n7", 7}, NumberCase{"+4x", 4}, NumberCase{"- 5", -5},
                      NumberCase{".5", 0.5}, NumberCase{"5.", 5}, NumberCase{"1E", 1},
                      NumberCase{"1e+2x", 100}, NumberCase{"2 E - 1", 0.2}, NumberCase{"1,5", 1},
                      NumberCase{"0A", 0}, NumberCase{"&H1F", 31}, NumberCase{"&h f f", 255},
                      NumberCase{"&H", 0}, NumberCase{"&G1", 0}, NumberCase{"", 0}, NumberCase{"-", 0},
                      NumberCase{".", 0}, NumberCase{"abc", 0}, NumberCase{"\r5", 0}, NumberCase{"\"5", 0}));

TEST(LeadingHexNumber, ReadsHexDigitsAndKeepsTheLow32Bits) {
    EXPECT_EQ(LeadingHexNumber("fff"), 0xFFF);
    EXPECT_EQ(LeadingHexNumber(" 1 2"), 0x12);
    EXPECT_EQ(LeadingHexNumber("1G3"), 1);
    EXPECT_EQ(LeadingHexNumber("FFFFFFFF"), -1);
    EXPECT_EQ(LeadingHexNumber("123456789"), 0x23456789);
}

}  // namespace
}  // namespace orbilog
