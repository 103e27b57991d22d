/*
 * Reads the number a text begins with, skipping blanks, tabs and line feeds even inside it: either
 * &H followed by hex digits, or a signed decimal with an optional fraction and exponent. Cursor
 * hides the skipped characters, and the decimal form is gathered into a compact string for
 * ReadDecimal. Text that does not start with a number gives 0.
 */
#include "telemetry/LeadingNumber.h"

#include <cstdint>
#include <string>

#include "telemetry/NumberText.h"

namespace orbilog {
namespace {

// Only these three are skipped; a CR or any other character ends the number.
bool IsSkipped(char c) { return c == ' ' || c == '\t' || c == '\n'; }

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Walks a text while skipping blanks, tabs and line feeds.
class Cursor {
public:
    // Skips at once, so the first Peek already sees a significant character.
    explicit Cursor(std::string_view text) : text_(text) { Skip(); }
    bool AtEnd() const { return pos_ >= text_.size(); }
    // At the end Peek gives '\0', which no test matches, so every loop stops there.
    char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
    void Next() {
        ++pos_;
        Skip();
    }

private:
    void Skip() {
        while (pos_ < text_.size() && IsSkipped(text_[pos_])) ++pos_;
    }
    std::string_view text_;
    std::size_t pos_ = 0;
};

std::uint32_t ReadHexDigits(Cursor& cursor) {
    std::uint32_t value = 0;
    // Stops at the first non-hex character; "1 F" reads as 0x1F, which is 31.
    for (int digit; (digit = HexDigitValue(cursor.Peek())) >= 0; cursor.Next())
        value = (value << 4) | static_cast<std::uint32_t>(digit);  // keeps the low 32 bits
    return value;
}

}  // namespace

std::int32_t LeadingHexNumber(std::string_view text) {
    Cursor cursor(text);
    // The low 32 bits are read as signed, so FFFFFFFF gives -1.
    return static_cast<std::int32_t>(ReadHexDigits(cursor));
}

double LeadingNumber(std::string_view text) {
    Cursor cursor(text);
    if (cursor.Peek() == '&') {
        cursor.Next();
        // An & not followed by H or h gives 0.
        if (cursor.Peek() != 'H' && cursor.Peek() != 'h') return 0;
        cursor.Next();
        return static_cast<std::int32_t>(ReadHexDigits(cursor));
    }

    // Collect the number without the skipped characters, then read it the
    // same way under every locale, correctly rounded.
    std::string number;
    if (cursor.Peek() == '+' || cursor.Peek() == '-') {
        number.push_back(cursor.Peek());
        cursor.Next();
    }
    bool anyDigit = false;
    while (IsDigit(cursor.Peek())) {
        number.push_back(cursor.Peek());
        anyDigit = true;
        cursor.Next();
    }
    if (cursor.Peek() == '.') {
        number.push_back('.');
        cursor.Next();
        while (IsDigit(cursor.Peek())) {
            number.push_back(cursor.Peek());
            anyDigit = true;
            cursor.Next();
        }
    }
    // A sign or a point with no digits, such as "-.", gives 0.
    if (!anyDigit) return 0;
    if (cursor.Peek() == 'E' || cursor.Peek() == 'e') {
        std::string exponent = "e";
        cursor.Next();
        if (cursor.Peek() == '+' || cursor.Peek() == '-') {
            exponent.push_back(cursor.Peek());
            cursor.Next();
        }
        bool exponentDigit = false;
        while (IsDigit(cursor.Peek())) {
            exponent.push_back(cursor.Peek());
            exponentDigit = true;
            cursor.Next();
        }
        // An E without digits is dropped and left unread, so "2e" reads as 2, while "1.5 e+3"
        // reads as 1500.
        if (exponentDigit) number += exponent;
    }
    double value = 0;
    ReadDecimal(number, value);  // what was collected is always a number
    return value;
}

}  // namespace orbilog
