// orbilog-genlog: writes a synthetic raw log for benchmarks and memory checks.
//
//   orbilog-genlog [--size MB] [--frames N] [--damage PERCENT] [--seed S] OUT
//       frames of a header and rows of channels 00..69, CR LF line ends, with
//       about PERCENT of the rows damaged (check failures, blanks, short and
//       long lines, noise); the rows are spread evenly over the frames so that
//       the file reaches about MB megabytes
//   orbilog-genlog --no-line-breaks --size MB OUT
//       one frame header followed by MB megabytes of row text without a
//       single line break or comma

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "NumberText.h"

namespace {

// A small, fixed pseudo-random sequence, so that the same arguments give the same file.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    std::uint64_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }

private:
    std::uint64_t state_;
};

void AppendField(std::string& out, int channel, int reading) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d%03d", channel, reading);
    int check = 0;
    for (int i = 0; i < 5; ++i) check ^= text[i] - '0';
    out.append(text, 5);
    out += "0123456789ABCDEF"[check];
}

void AppendHeader(std::string& out, int frame) {
    const int seconds = 9 * 3600 + frame * 12;
    char text[64];
    std::snprintf(text, sizeof text, "UOSAT-2           880715 %02d%02d%02d\r\n", seconds / 3600 % 24,
                  seconds / 60 % 60, seconds % 60);
    out += text;
}

int Usage() {
    std::fputs(
        "Usage: orbilog-genlog [--size MB] [--frames N] [--damage PERCENT] [--seed S] OUT\n"
        "       orbilog-genlog --no-line-breaks --size MB OUT\n",
        stderr);
    return 2;
}

bool Flush(std::FILE* file, std::string& buffer) {
    const bool ok = std::fwrite(buffer.data(), 1, buffer.size(), file) == buffer.size();
    buffer.clear();
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    double megabytes = 200;
    int frames = 501;
    double damage = 3;
    std::uint64_t seed = 1;
    bool noLineBreaks = false;
    const char* out = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        std::int64_t whole = 0;
        if (arg == "--size" && hasValue) {
            if (!orbilog::ReadDecimal(argv[++i], megabytes)) return Usage();
        } else if (arg == "--frames" && hasValue) {
            if (!orbilog::ReadInteger(argv[++i], whole) || whole > std::numeric_limits<int>::max()) return Usage();
            frames = static_cast<int>(whole);
        } else if (arg == "--damage" && hasValue) {
            if (!orbilog::ReadDecimal(argv[++i], damage)) return Usage();
        } else if (arg == "--seed" && hasValue) {
            if (!orbilog::ReadInteger(argv[++i], whole) || whole < 0) return Usage();
            seed = static_cast<std::uint64_t>(whole);
        } else if (arg == "--no-line-breaks") noLineBreaks = true;
        else if (!out && !arg.starts_with("-")) out = argv[i];
        else return Usage();
    }
    if (!out || megabytes <= 0 || frames <= 0) return Usage();

    std::FILE* file = std::fopen(out, "wb");
    if (!file) {
        std::perror(out);
        return 1;
    }
    const auto targetBytes = static_cast<std::uint64_t>(megabytes * 1024 * 1024);
    std::string buffer;
    buffer.reserve(1 << 22);
    bool ok = true;

    if (noLineBreaks) {
        buffer = "UOSAT-2           880715 093012";
        std::uint64_t written = 0;
        std::string row;
        for (int ch = 0; ch < 10; ++ch) AppendField(row, ch, 100 + ch);
        while (ok && written < targetBytes) {
            while (buffer.size() < (1u << 22)) buffer += row;
            const std::uint64_t room = targetBytes - written;
            if (buffer.size() > room) buffer.resize(static_cast<std::size_t>(room));
            written += buffer.size();
            ok = Flush(file, buffer);
        }
    } else {
        constexpr std::uint64_t RowBytes = 62;
        const std::uint64_t rowsPerFrame = std::max<std::uint64_t>(1, targetBytes / RowBytes / static_cast<std::uint64_t>(frames));
        const auto damagePerMillion = static_cast<int>(damage * 10000);
        Random random(seed);
        std::vector<int> readings(70);
        for (int ch = 0; ch < 70; ++ch) readings[static_cast<std::size_t>(ch)] = random.Below(1000);
        buffer = "; synthetic capture\r\n\r\n";
        std::string row;
        for (int frame = 0; frame < frames && ok; ++frame) {
            AppendHeader(buffer, frame);
            for (std::uint64_t r = 0; r < rowsPerFrame; ++r) {
                const int first = static_cast<int>(r % 7) * 10;
                row.clear();
                for (int ch = first; ch < first + 10; ++ch) {
                    int& x = readings[static_cast<std::size_t>(ch)];
                    x = std::clamp(x + random.Below(7) - 3, 0, 999);  // slow drift, as a sensor gives
                    AppendField(row, ch, x);
                }
                if (random.Below(1000000) < damagePerMillion) {
                    const auto at = static_cast<std::size_t>(random.Below(60));
                    switch (random.Below(6)) {
                        case 0: row[at] = row[at] == '9' ? '0' : static_cast<char>(row[at] + 1); break;  // check fails
                        case 1: row[at] = ' '; break;                  // the rest of the row is bad
                        case 2: row.erase(at, 1); break;               // a short line: a bad item
                        case 3: row.insert(at, 1, 'x'); break;         // a long line: a bad item
                        case 4: row[at] = "ABCDEF"[random.Below(6)]; break;
                        default: buffer += "QRM ~~ noise\r\n"; break;  // a noise line before the row
                    }
                }
                buffer += row;
                buffer += "\r\n";
                if (buffer.size() >= (1u << 22)) ok = Flush(file, buffer);
            }
        }
        if (ok) ok = Flush(file, buffer);
    }
    if (std::fclose(file) != 0) ok = false;
    if (!ok) {
        std::perror(out);
        return 1;
    }
    return 0;
}
