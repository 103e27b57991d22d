#include "telemetry/NumberText.h"

#include <fast_float/fast_float.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace orbilog {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The parts of a decimal number's text, when the text is one.
struct DecimalParts {
    bool negative = false;
    std::string_view unsigned_;  // the text without its sign
    std::string_view mantissa;   // digits and the point
    std::string_view exponent;   // after "e": sign and digits; empty without one
};

bool SplitDecimal(std::string_view text, DecimalParts& parts) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) parts.negative = text[i++] == '-';
    const std::size_t start = i;
    bool digit = false;
    while (i < text.size() && IsDigit(text[i])) ++i, digit = true;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) ++i, digit = true;
    }
    if (!digit) return false;
    parts.mantissa = text.substr(start, i - start);
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        const std::size_t exponentStart = ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        const std::size_t digitsStart = i;
        while (i < text.size() && IsDigit(text[i])) ++i;
        if (i == digitsStart) return false;
        parts.exponent = text.substr(exponentStart, i - exponentStart);
    }
    if (i != text.size()) return false;
    // from_chars takes no "+" in front.
    parts.unsigned_ = text.substr(start);
    return true;
}

// Whether a number that is out of range is too large (else too small): the
// power of ten of its first non-zero digit, plus its exponent, is positive.
bool TooLarge(const DecimalParts& parts) {
    const std::size_t point = parts.mantissa.find('.');
    const std::size_t integerDigits = point == std::string_view::npos ? parts.mantissa.size() : point;
    std::int64_t order = 0;
    for (std::size_t i = 0; i < parts.mantissa.size(); ++i) {
        const char c = parts.mantissa[i];
        if (c == '.' || c == '0') continue;
        order = i < integerDigits ? static_cast<std::int64_t>(integerDigits - i) - 1
                                  : -static_cast<std::int64_t>(i - integerDigits);
        break;
    }
    std::int64_t exponent = 0;
    bool negative = false;
    for (char c : parts.exponent) {
        if (c == '-') negative = true;
        if (IsDigit(c) && exponent < 1'000'000'000) exponent = exponent * 10 + (c - '0');
    }
    return order + (negative ? -exponent : exponent) > 0;
}

template <class Real>
bool Read(std::string_view text, Real& value) {
    DecimalParts parts;
    if (!SplitDecimal(text, parts)) return false;
    // The exponent may carry a "+": copy such a text without it, so that the
    // digits read are plain.
    std::string copy;
    std::string_view digits = parts.unsigned_;
    if (!parts.exponent.empty() && parts.exponent.front() == '+') {
        copy.assign(parts.mantissa);
        copy += 'e';
        copy.append(parts.exponent.substr(1));
        digits = copy;
    }
    // fast_float rather than std::from_chars: the C++ library of the web
    // build has no floating-point from_chars, and one reader for every build
    // gives the same numbers bit for bit. Either rounds correctly.
    Real result{};
    const auto [end, error] = fast_float::from_chars(digits.data(), digits.data() + digits.size(), result);
    if (error == std::errc::result_out_of_range)
        result = TooLarge(parts) ? std::numeric_limits<Real>::infinity() : Real{0};
    else if (error != std::errc{} || end != digits.data() + digits.size())
        return false;
    value = parts.negative ? -result : result;
    return true;
}

}  // namespace

bool ReadDecimal(std::string_view text, double& value) { return Read(text, value); }

bool ReadDecimal(std::string_view text, float& value) { return Read(text, value); }

bool ReadInteger(std::string_view text, std::int64_t& value) {
    const bool plus = !text.empty() && text.front() == '+';
    if (plus) text.remove_prefix(1);
    if (text.empty() || (plus && !IsDigit(text.front()))) return false;
    std::int64_t result = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result);
    if (error != std::errc{} || end != text.data() + text.size()) return false;
    value = result;
    return true;
}

SignificantDigits ToSignificantDigits(double value, int count) {
    // "-d.ddde+XX": one digit, the point when there are more, then the exponent.
    char text[48];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, count - 1).ptr;
    const std::string_view written(text, static_cast<std::size_t>(end - text));
    SignificantDigits result;
    std::size_t i = 0;
    if (written[i] == '-') result.Negative = true, ++i;
    const std::size_t e = written.find('e');
    for (; i < e; ++i)
        if (written[i] != '.') result.Digits.push_back(written[i]);
    std::int64_t exponent = 0;
    ReadInteger(written.substr(e + 1), exponent);
    result.Exponent = static_cast<int>(exponent);
    return result;
}

}  // namespace orbilog
