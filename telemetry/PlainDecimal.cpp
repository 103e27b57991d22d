/*
 * Writes numbers as plain positional text with no exponent: a float through its seven correctly
 * rounded significant digits, placed around the given separator with trailing fraction zeros
 * dropped, and a 64-bit integer as its decimal digits.
 */
#include "telemetry/PlainDecimal.h"

#include <charconv>
#include <cmath>

#include "telemetry/NumberText.h"

namespace orbilog {

std::string PlainDecimalText(float value, std::string_view decimalSeparator) {
    // Negative zero also compares equal to 0.0f, so it gives "0", as do infinities and NaN.
    if (value == 0.0f || !std::isfinite(value)) return "0";

    // Seven significant digits, correctly rounded.
    const SignificantDigits decimal = ToSignificantDigits(static_cast<double>(value), 7);
    const bool negative = decimal.Negative;
    const std::string& digits = decimal.Digits;
    const int exponent = decimal.Exponent;

    // Place the decimal point: the digits stand for d1.d2...d7 * 10^exponent.
    std::string whole;
    std::string fraction;
    // Example: 0.0125f gives digits "1250000" and exponent -2, so fraction is "0" plus the digits,
    // trimmed to "0125", and the text is "0.0125".
    if (exponent < 0) {
        whole = "0";
        fraction = std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else if (exponent >= 6) {
        whole = digits + std::string(static_cast<std::size_t>(exponent - 6), '0');
    } else {
        whole = digits.substr(0, static_cast<std::size_t>(exponent) + 1);
        fraction = digits.substr(static_cast<std::size_t>(exponent) + 1);
    }
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();

    std::string result;
    if (negative) result.push_back('-');
    result += whole;
    if (!fraction.empty()) {
        result += decimalSeparator;
        result += fraction;
    }
    return result;
}

std::string PlainIntegerText(std::int64_t value) {
    char text[24];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    (void)ec;
    return std::string(text, end);
}

}  // namespace orbilog
