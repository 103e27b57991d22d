#pragma once

#include <cstdint>
#include <string_view>

namespace orbilog {

// Reads a number from the start of a text. Blanks, tabs and line feeds are
// skipped wherever they stand; then an optional sign and decimal digits with
// an optional decimal point and exponent, or "&H" and hexadecimal digits.
// Reading stops at the first character that fits none of these; a text with
// no digits reads as 0.
double LeadingNumber(std::string_view text);

// Reads hexadecimal digits (either case) from the start of a text by the same
// skipping rule, as after "&H". More than eight digits keep the low 32 bits.
std::int32_t LeadingHexNumber(std::string_view text);

}  // namespace orbilog
