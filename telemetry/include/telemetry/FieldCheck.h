#pragma once

// The rule every field of a row is checked by: five decimal digits (the
// channel number and the reading) and one check character, the hexadecimal
// digit of their exclusive or. The row decoder judges fields by it, and the
// demodulator chooses among candidate fields by it.

#include <array>
#include <cstddef>
#include <string_view>

namespace orbilog {

inline constexpr unsigned char NotACheckCharacter = 0xFF;

// The value of a check character, "0".."9", "A".."F" or "a".."f";
// NotACheckCharacter for any other.
inline constexpr std::array<unsigned char, 256> CheckValues = [] {
    std::array<unsigned char, 256> values{};
    for (auto& value : values) value = NotACheckCharacter;
    for (int c = '0'; c <= '9'; ++c) values[static_cast<std::size_t>(c)] = static_cast<unsigned char>(c - '0');
    for (int c = 'A'; c <= 'F'; ++c) values[static_cast<std::size_t>(c)] = static_cast<unsigned char>(c - 'A' + 10);
    for (int c = 'a'; c <= 'f'; ++c) values[static_cast<std::size_t>(c)] = static_cast<unsigned char>(c - 'a' + 10);
    return values;
}();

// The check character that five digits 0..9 call for, in upper case.
constexpr char CheckCharacter(int d0, int d1, int d2, int d3, int d4) {
    return "0123456789ABCDEF"[d0 ^ d1 ^ d2 ^ d3 ^ d4];
}

// True when the six characters of field pass the check on their own: five
// decimal digits and the check character that they call for.
constexpr bool FieldPasses(std::string_view field) {
    if (field.size() != 6) return false;
    unsigned sum = 0;
    for (std::size_t i = 0; i < 5; ++i) {
        const unsigned digit = static_cast<unsigned char>(field[i]) - unsigned{'0'};
        if (digit > 9) return false;
        sum ^= digit;
    }
    const unsigned check = CheckValues[static_cast<unsigned char>(field[5])];
    return check != NotACheckCharacter && check == sum;
}

}  // namespace orbilog
