#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orbilog {

// Numbers read from and written to text in one fixed form, whatever the C
// locale of the process: "." is the only decimal point, and no grouping.

// Reads a text that is wholly one decimal number: an optional sign ("+" or
// "-"), digits with an optional "." (at least one digit), and an optional
// exponent ("e" or "E", an optional sign, digits). The nearest double; a
// magnitude too large for a double gives infinity, one too small gives the
// nearest subnormal or zero, keeping the sign. False, and value untouched,
// when the text is not such a number.
bool ReadDecimal(std::string_view text, double& value);

// The same for single precision.
bool ReadDecimal(std::string_view text, float& value);

// Reads a text that is wholly an optional sign and decimal digits. False, and
// value untouched, when it is not, or when the number does not fit.
bool ReadInteger(std::string_view text, std::int64_t& value);

// A finite number as significant decimal digits, correctly rounded:
// Negative, then Digits d1 d2 ... dn (n = count, 1 to 17), standing for
// d1.d2...dn times ten to the Exponent. Zero gives zeros and exponent 0.
struct SignificantDigits {
    bool Negative = false;
    std::string Digits;
    int Exponent = 0;
};
SignificantDigits ToSignificantDigits(double value, int count);

}  // namespace orbilog
