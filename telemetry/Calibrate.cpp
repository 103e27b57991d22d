#include "telemetry/Calibrate.h"

#include <cmath>
#include <string>

#include "telemetry/NumberText.h"

namespace orbilog {
namespace {

// v by the channel's formula, in double precision: x times the factor first,
// then the constant added (or the product taken from it).
double Formula(int channel, double x) {
    switch (channel) {
        case 0: case 10: case 20: case 30: return 980.4 - 1.9 * x;
        case 1: return 0.1485 * x - 68;
        case 2: return 0.1523 * x - 69.3;
        case 3: return 0.1507 * x - 69;
        case 4: case 5: case 6: case 7: case 8: case 9: case 12: case 55: return 0.01 * x;
        case 11: return 95.6522 - 0.289855 * x;
        case 13: return x / 200;
        case 14: return 0.1493 * x - 10.5075;
        case 15: return 0.5 * x - 93.55;
        case 16: return 0.4762 * x - 57.7619;
        case 17: case 18: case 19: case 27: case 28: case 29: case 37: case 38: case 39:
        case 47: case 48: case 49: case 57: case 58: case 59: return 96.1 - 0.2 * x;
        case 21: case 41: return 0.97 * x;
        case 22: return 0.015 * x;
        case 23: return 0.14 * x;
        case 24: case 33: case 43: return 0.21 * x;
        case 25: return 0.096 * x;
        case 26: return 0.093 * x;
        case 31: return 0.48 * x;
        case 32: return -0.036 * x;
        case 34: return 0.13 * x;
        case 35: return 2.5 * x - 275;
        case 36: return 0.22 * x;
        case 40: return 0.1 * x - 51.6;
        case 42: return 0.0084 * x;
        case 44: return 0.92 * x;
        case 45: return 2.5 * x - 200;
        case 46: return 0.44 * x;
        case 50: return 8.8 * x - 4514.4;
        case 51: return 5 * x;
        case 52: return 0.021 * x;
        case 53: return 0.0053 * x;
        case 54: return 0.02 * x;
        case 56: return 0.45 * x;
        default: return 0;
    }
}

// Rounds v to two decimals, working on its decimal form of 15 significant
// digits, a half going away from zero; the nearest single of the result.
float RoundToCents(double v) {
    // 15 significant digits, correctly rounded.
    const SignificantDigits decimal = ToSignificantDigits(v, 15);
    const bool negative = decimal.Negative;
    const std::string& digits = decimal.Digits;
    const int exponent = decimal.Exponent;

    // The value is 0.d1d2...d15 * 10^(exponent+1). Keep the digits down to
    // the hundredths: their count is exponent + 1 + 2.
    const int keep = exponent + 3;
    std::string kept;      // digits of magnitude * 100, before rounding
    int firstDropped = 0;  // the first dropped digit decides
    if (keep <= 0) {
        kept = "0";
        // Everything is dropped; the first dropped digit is the thousandths
        // digit, which is d1 only when keep == 0.
        firstDropped = keep == 0 ? digits[0] - '0' : 0;
    } else if (keep >= 15) {
        kept = digits + std::string(static_cast<std::size_t>(keep - 15), '0');
    } else {
        kept = digits.substr(0, static_cast<std::size_t>(keep));
        firstDropped = digits[static_cast<std::size_t>(keep)] - '0';
    }

    // Add one hundredth to the magnitude when what was dropped is half or more.
    if (firstDropped >= 5) {
        int i = static_cast<int>(kept.size()) - 1;
        while (i >= 0 && kept[static_cast<std::size_t>(i)] == '9') {
            kept[static_cast<std::size_t>(i)] = '0';
            --i;
        }
        if (i < 0) kept.insert(kept.begin(), '1');
        else ++kept[static_cast<std::size_t>(i)];
    }

    float result = 0.0f;
    ReadDecimal(kept + "e-2", result);  // digits only: always a number
    if (result == 0.0f) return 0.0f;
    return negative ? -result : result;
}

// The same rounding without writing the decimal out, where that is safe.
// The result in hundredths is the whole part of D * 100 + 0.5, D being the
// 15-digit form of |v|. D differs from |v| by at most 5e-12 (|v| < 10^4), and
// |v| * 100 + 0.5 is computed to within 1e-9: so where that sum lies farther
// than 1e-7 from a whole number, its whole part is the one D gives. Near a
// whole number, a half cent, the decimal text decides.
float RoundToCentsQuickly(double v) {
    const double magnitude = std::fabs(v);
    const double shifted = magnitude * 100.0 + 0.5;
    const double cents = std::floor(shifted);
    const double fraction = shifted - cents;
    if (!(magnitude < 1e4) || fraction < 1e-7 || fraction > 1.0 - 1e-7) return RoundToCents(v);
    if (cents == 0) return 0.0f;
    const auto result = static_cast<float>(cents / 100.0);
    return v < 0 ? -result : result;
}

}  // namespace

float Calibrate(std::int16_t channel, double x) { return RoundToCentsQuickly(Formula(channel, x)); }

float CalibrateByDecimalText(std::int16_t channel, double x) { return RoundToCents(Formula(channel, x)); }

}  // namespace orbilog
