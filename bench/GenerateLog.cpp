// orbilog-genlog: writes a synthetic raw log for benchmarks and memory checks.
//
//   orbilog-genlog [--size MB] [--frames N] [--damage PERCENT] [--seed S] OUT
//       frames of a header and rows of channels 00..69, CR LF line ends, with
//       about PERCENT of the rows damaged (check failures, blanks, short and
//       long lines, noise); the rows are spread evenly over the frames so that
//       the file reaches about MB megabytes
//   orbilog-genlog --pass [--seed S] OUT
//       a log shaped like one real pass: 501 frames of seven rows (channels
//       00..69), a few damaged fields and some noise lines between frames;
//       the seed also picks the date, so that logs of different seeds differ
//   orbilog-genlog --no-line-breaks --size MB OUT
//       one frame header followed by MB megabytes of row text without a
//       single line break or comma
//   orbilog-genlog --passes N DIR
//       N logs shaped like --pass, spread evenly over 1984-2008 at times of
//       day that vary, in four station folders DIR/station-1..4 in turn;
//       every fourth pass of a station is named pass.raw (in a folder of its
//       date and time, as a receiver that reuses the name leaves it), the
//       others YYYYMMDD-HHMMSS.raw

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "telemetry/NumberText.h"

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

// Year, month, day of a count of days since 1970-01-01 (proleptic Gregorian).
void CivilFromDays(std::int64_t days, int& year, int& month, int& day) {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = static_cast<int>(days - era * 146097);
    const int yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int mp = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<int>(yearOfEra + era * 400) + (month <= 2 ? 1 : 0);
}

// A frame header stamped at seconds since 1970 (UTC).
void AppendHeaderAt(std::string& out, std::int64_t seconds) {
    int year = 0, month = 0, day = 0;
    CivilFromDays(seconds / 86400, year, month, day);
    const auto time = static_cast<int>(seconds % 86400);
    char text[64];
    std::snprintf(text, sizeof text, "UOSAT-2           %02d%02d%02d %02d%02d%02d\r\n", year % 100, month, day,
                  time / 3600, time / 60 % 60, time % 60);
    out += text;
}

void AppendHeader(std::string& out, int frame, int dayOffset = 0) {
    const int seconds = 9 * 3600 + frame * 12;
    char text[64];
    std::snprintf(text, sizeof text, "UOSAT-2           %02d%02d%02d %02d%02d%02d\r\n", 88 + dayOffset / 336 % 12,
                  1 + dayOffset / 28 % 12, 1 + dayOffset % 28, seconds / 3600 % 24, seconds / 60 % 60, seconds % 60);
    out += text;
}

int Usage() {
    std::fputs(
        "Usage: orbilog-genlog [--size MB] [--frames N] [--damage PERCENT] [--seed S] OUT\n"
        "       orbilog-genlog --pass [--seed S] OUT\n"
        "       orbilog-genlog --no-line-breaks --size MB OUT\n"
        "       orbilog-genlog --passes N DIR\n",
        stderr);
    return 2;
}

bool Flush(std::FILE* file, std::string& buffer) {
    const bool ok = std::fwrite(buffer.data(), 1, buffer.size(), file) == buffer.size();
    buffer.clear();
    return ok;
}

// Frames of a header and rowsPerFrame rows each (channels 00..69 in turn),
// about damagePerMillion of the rows damaged; a pass adds noise lines between
// frames. Headers go from startSeconds on in steps of 12 s when it is not
// negative, else from the day dayOffset after 1988-01-01, 09:00.
bool WriteFrames(std::FILE* file, std::uint64_t seed, int frames, std::uint64_t rowsPerFrame, int damagePerMillion,
                 bool pass, int dayOffset, std::int64_t startSeconds) {
    std::string buffer;
    buffer.reserve(1 << 22);
    bool ok = true;
    Random random(seed);
    std::vector<int> readings(70);
    for (int ch = 0; ch < 70; ++ch) readings[static_cast<std::size_t>(ch)] = random.Below(1000);
    buffer = "; synthetic capture\r\n\r\n";
    std::string row;
    for (int frame = 0; frame < frames && ok; ++frame) {
        if (pass && random.Below(30) == 0) buffer += random.Below(2) ? "*** QSB ***\r\n" : "\r\n#%!\r\n";
        if (startSeconds >= 0) AppendHeaderAt(buffer, startSeconds + 12 * frame);
        else AppendHeader(buffer, frame, dayOffset);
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
    return ok;
}

// Writes count passes under folder (see the usage above); false when one cannot be written.
bool WritePasses(int count, const std::string& folder) {
    namespace fs = std::filesystem;
    // 1984-01-01 to 2009-01-01, evenly.
    constexpr std::int64_t First = 441763200, Last = 1230768000;
    for (int i = 0; i < count; ++i) {
        Random random(static_cast<std::uint64_t>(i) + 7);
        const std::int64_t day = (First + (Last - First) * i / count) / 86400;
        const std::int64_t start = day * 86400 + random.Below(86400 - 501 * 12);
        int year = 0, month = 0, dayOfMonth = 0;
        CivilFromDays(day, year, month, dayOfMonth);
        const auto time = static_cast<int>(start % 86400);
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", year, month, dayOfMonth, time / 3600,
                      time / 60 % 60, time % 60);
        const int station = i % 4;
        fs::path path = fs::path(folder) / ("station-" + std::to_string(station + 1));
        path = (i / 4) % 4 == 3 ? path / stamp / "pass.raw" : path / (std::string(stamp) + ".raw");
        std::error_code error;
        fs::create_directories(path.parent_path(), error);
        std::FILE* file = std::fopen(path.string().c_str(), "wb");
        if (!file) {
            std::perror(path.string().c_str());
            return false;
        }
        bool ok = WriteFrames(file, static_cast<std::uint64_t>(i) + 1, 501, 7, 15000, true, 0, start);
        if (std::fclose(file) != 0) ok = false;
        if (!ok) {
            std::perror(path.string().c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    double megabytes = 200;
    int frames = 501;
    double damage = 3;
    std::uint64_t seed = 1;
    bool noLineBreaks = false;
    bool pass = false;
    int passes = 0;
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
        } else if (arg == "--no-line-breaks") {
            noLineBreaks = true;
        } else if (arg == "--passes" && hasValue) {
            if (!orbilog::ReadInteger(argv[++i], whole) || whole <= 0 || whole > 1000000) return Usage();
            passes = static_cast<int>(whole);
        } else if (arg == "--pass") {
            pass = true;
        } else if (!out && !arg.starts_with("-")) {
            out = argv[i];
        } else {
            return Usage();
        }
    }
    if (!out || megabytes <= 0 || frames <= 0) return Usage();
    if (passes > 0) return WritePasses(passes, out) ? 0 : 1;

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
        if (pass) {
            frames = 501;
            damage = 1.5;
        }
        const std::uint64_t rowsPerFrame =
            pass ? 7 : std::max<std::uint64_t>(1, targetBytes / RowBytes / static_cast<std::uint64_t>(frames));
        const auto damagePerMillion = static_cast<int>(damage * 10000);
        const int dayOffset = pass ? static_cast<int>(seed % 4032) : 0;
        ok = WriteFrames(file, seed, frames, rowsPerFrame, damagePerMillion, pass, dayOffset, -1);
    }
    if (std::fclose(file) != 0) ok = false;
    if (!ok) {
        std::perror(out);
        return 1;
    }
    return 0;
}
