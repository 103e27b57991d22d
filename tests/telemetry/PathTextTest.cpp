#include <gtest/gtest.h>

#include <set>
#include <string>

#include "telemetry/PathText.h"

namespace orbilog {
namespace {

struct PathCase {
    std::string bytes;
    std::string text;
};

// Valid UTF-8 stays as it is; a byte outside it, and then every backslash,
// becomes \xHH; so does every backslash of a name that already reads as
// holding an escape.
const PathCase kCases[] = {
    {"/logs/pass-0412.raw", "/logs/pass-0412.raw"},
    {"/logs/caf\xC3\xA9.raw", "/logs/caf\xC3\xA9.raw"},
    {"\xF0\x9F\x9B\xB0.raw", "\xF0\x9F\x9B\xB0.raw"},
    {"C:\\logs\\pass.raw", "C:\\logs\\pass.raw"},
    {"C:\\xylo\\pass.raw", "C:\\xylo\\pass.raw"},
    {"/logs/caf\xE9.raw", "/logs/caf\\xE9.raw"},
    {"/logs/caf\\xE9.raw", "/logs/caf\\x5CxE9.raw"},
    {"/logs/caf\\xe9.raw", "/logs/caf\\x5Cxe9.raw"},
    {"a\\b\xFF", "a\\x5Cb\\xFF"},
    {"cut\xC3", "cut\\xC3"},
    {"\xC3(", "\\xC3("},
    {"\xC0\xAF", "\\xC0\\xAF"},              // an overlong '/'
    {"\xED\xA0\x80", "\\xED\\xA0\\x80"},     // a surrogate
    {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},  // past U+10FFFF
    {"\x80\xE9\xC3\xA9", "\\x80\\xE9\xC3\xA9"},
};

TEST(PathText, KeepsUtf8AndEscapesEverythingElse) {
    for (const PathCase& c : kCases) EXPECT_EQ(PathText(c.bytes), c.text) << c.bytes;
}

TEST(PathText, NoTwoNamesShareAText) {
    std::set<std::string> texts;
    for (const PathCase& c : kCases) EXPECT_TRUE(texts.insert(PathText(c.bytes)).second) << c.bytes;
    for (int byte = 0; byte < 256; ++byte) {
        const std::string name = "x" + std::string(1, static_cast<char>(byte));
        EXPECT_TRUE(texts.insert(PathText(name)).second) << byte;
    }
}

}  // namespace
}  // namespace orbilog
