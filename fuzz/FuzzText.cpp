// LeadingNumber and ParseHex on arbitrary text, checked against each other,
// against a plain reading of the hexadecimal rule, and for blanks, tabs and
// line feeds being skipped wherever they stand. The status lines read from
// the text as a digital word must also come out whole.

#include <cmath>
#include <cstdint>
#include <memory>

#include "FuzzSupport.h"

using namespace orbilog;
using namespace orbilog::fuzz;

namespace {

// Hexadecimal digits after skipping blanks, tabs and line feeds anywhere,
// keeping the low 32 bits.
std::int32_t PlainHex(std::string_view text) {
    std::uint32_t value = 0;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n') continue;
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else break;
        value = (value << 4) | static_cast<std::uint32_t>(digit);
    }
    return static_cast<std::int32_t>(value);
}

bool Same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte chooses where a skipped character is put in.
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t at = text.empty() ? 0 : data[0] % (text.size() + 1);
    const std::string padded = text.substr(0, at) + " \t\n"[data[0] % 3] + text.substr(at);

    const double number = LeadingNumber(text);
    FUZZ_CHECK(!std::isnan(number));
    FUZZ_CHECK(Same(LeadingNumber(padded), number));
    FUZZ_CHECK(LeadingNumber("&H" + text) == static_cast<double>(LeadingHexNumber(text)));

    const std::int32_t hex = LeadingHexNumber(text);
    FUZZ_CHECK(hex == PlainHex(text));
    FUZZ_CHECK(LeadingHexNumber(padded) == hex);
    FUZZ_CHECK(ParseHex("&H" + text) == hex);
    FUZZ_CHECK(ParseHex("0x" + text) == hex);
    const bool prefixed = text.size() >= 2 && ((text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) ||
                                               (text[0] == '&' && (text[1] == 'h' || text[1] == 'H')));
    FUZZ_CHECK(ParseHex(text) == (prefixed ? LeadingHexNumber(text.substr(2)) : hex));

    static const auto store = std::make_unique<TelemetryStore>();
    for (std::string& word : store->DigitalWords) word = text;
    const std::int32_t word = ParseHex(text);
    for (int point = 0; point < StatusPointCount; ++point) {
        const StatusPoint& entry = StatusPoints()[static_cast<std::size_t>(point)];
        const std::string line = StatusPointText(*store, point);
        const std::string_view expected = (word >> entry.Bit) & 1 ? entry.TextSet : entry.TextClear;
        FUZZ_CHECK(line.starts_with(point < 10 ? "Ch  #" : "Ch #"));
        FUZZ_CHECK(line.ends_with(std::string(" : ") + std::string(expected)));
    }
    return 0;
}
