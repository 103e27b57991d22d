#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orbilog {

// A single-precision number rounded to seven significant digits, written
// without exponent, thousands separators or trailing zeros, with the given
// decimal separator: 35.3, -54.64, 12. Zero is "0".
std::string PlainDecimalText(float value, std::string_view decimalSeparator);

// A count as a plain decimal integer.
std::string PlainIntegerText(std::int64_t value);

}  // namespace orbilog
