// Writes the value table: the calibrated value of every reading 0..999 of
// every analog channel 0..59, and its plain decimal text, as a C++ source
// compiled into the library. It runs on the build machine with the library's
// own calibration and number texts, so the table and Calibrate agree.
//
// Usage: value-table-gen OUTPUT.cpp

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>

#include "telemetry/Calibrate.h"
#include "telemetry/PlainDecimal.h"
#include "telemetry/ValueTable.h"

namespace {

constexpr int Channels = orbilog::AnalogChannels;
constexpr int Readings = orbilog::detail::ReadingsPerChannel;
constexpr std::size_t TextRoom = orbilog::detail::ValueSlotSize - 1;  // a slot's first byte is the length

// A float's bits as a C++ literal: "0x4475199au".
std::string HexBits(float value) {
    char number[16];
    const auto end = std::to_chars(number, number + sizeof number, std::bit_cast<std::uint32_t>(value), 16).ptr;
    return "0x" + std::string(number, end) + "u";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: value-table-gen OUTPUT.cpp\n");
        return 2;
    }
    std::string bits;
    std::string texts;
    std::string scales;
    for (int ch = 0; ch < Channels; ++ch) {
        // Written as the bits of the float, so that no decimal rounding comes between.
        const float first = orbilog::Calibrate(static_cast<std::int16_t>(ch), 0);
        const float last = orbilog::Calibrate(static_cast<std::int16_t>(ch), Readings - 1);
        const float scale = static_cast<float>(Readings - 1) / (last - first);
        scales += "std::bit_cast<float>(" + HexBits(scale) + "),\n";
        for (int x = 0; x < Readings; ++x) {
            const float value = orbilog::Calibrate(static_cast<std::int16_t>(ch), x);
            const std::string text = orbilog::PlainDecimalText(value, ".");
            if (text.size() > TextRoom) {
                std::fprintf(stderr, "value-table-gen: the text %s of channel %d, reading %d is too long\n",
                             text.c_str(), ch, x);
                return 1;
            }
            bits += HexBits(value) + ",";
            bits += x % 8 == 7 ? '\n' : ' ';
            // A slot: "\00N" for the length N, then the text padded with blanks.
            if (x % 8 == 0) texts += "\n    \"";
            texts += "\\00";
            texts += static_cast<char>('0' + text.size());
            texts += text;
            texts.append(TextRoom - text.size(), ' ');
            if (x % 8 == 7) texts += '"';
        }
    }

    const std::string source = "// Made by value-table-gen at build time; not to be edited.\n"
                               "#include \"telemetry/ValueTable.h\"\n\n"
                               "namespace orbilog::detail {\n\n"
                               "alignas(64) const std::uint32_t CalibratedBits[CalibratedPairs] = {\n" +
                               bits +
                               "};\n\n"
                               "alignas(64) const char ValueTextSlots[CalibratedPairs * ValueSlotSize + 1] =" +
                               texts +
                               ";\n\n"
                               "const float ReadingScales[AnalogChannels] = {\n" +
                               scales +
                               "};\n\n"
                               "}  // namespace orbilog::detail\n";
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    const bool written = std::fwrite(source.data(), 1, source.size(), out) == source.size();
    if (std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "value-table-gen: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
