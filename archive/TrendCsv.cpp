/*
 * Renders trend points as CSV text with the header stamp, log_id, path, frame, value. Each stamp
 * is written as UTC text like 1970-01-02T00:00:01Z, and each path comes from the caller's
 * callback, one call per row.
 */
#include "archive/TrendCsv.h"

#include <charconv>
#include <chrono>

#include "output/CsvText.h"

namespace orbilog::archive {
namespace {

void AppendNumber(std::string& out, auto value) {
    char buffer[32];
    // to_chars writes without a terminator; result.ptr marks the end of the digits.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// Only right for 0..99, which covers month, day, hour, minute and second.
void AppendTwo(std::string& out, unsigned value) {
    out += static_cast<char>('0' + value / 10);
    out += static_cast<char>('0' + value % 10);
}

}  // namespace

std::string UtcStampText(std::int64_t stamp) {
    using namespace std::chrono;
    const sys_seconds at{seconds{stamp}};
    // Flooring to days puts a negative stamp on the previous day with a positive time of day. For
    // example, -1 gives 1969-12-31T23:59:59Z.
    const sys_days day = floor<days>(at);
    const year_month_day date{day};
    const hh_mm_ss time{at - day};
    std::string text;
    // The year is not padded, so year 999 prints as "999".
    AppendNumber(text, static_cast<int>(date.year()));
    text += '-';
    AppendTwo(text, static_cast<unsigned>(date.month()));
    text += '-';
    AppendTwo(text, static_cast<unsigned>(date.day()));
    text += 'T';
    AppendTwo(text, static_cast<unsigned>(time.hours().count()));
    text += ':';
    AppendTwo(text, static_cast<unsigned>(time.minutes().count()));
    text += ':';
    AppendTwo(text, static_cast<unsigned>(time.seconds().count()));
    text += 'Z';
    return text;
}

std::string TrendCsv(const std::vector<TrendPoint>& points, std::size_t first, std::size_t last,
                     const std::function<std::string(std::int64_t logId)>& pathOf) {
    std::string text;
    output::StringSink sink{text};
    output::CsvWriter csv(sink);
    for (const char* title : {"stamp", "log_id", "path", "frame", "value"}) csv.Text(title);
    csv.EndRow();
    // first through last inclusive, cut at the end of points. A first past last gives the header
    // alone.
    for (std::size_t i = first; i <= last && i < points.size(); ++i) {
        const TrendPoint& point = points[i];
        csv.Text(UtcStampText(point.Stamp));
        csv.Integer(point.LogId);
        csv.Text(pathOf(point.LogId));
        csv.Integer(point.Frame);
        csv.Real(point.Value);
        csv.EndRow();
    }
    return text;
}

}  // namespace orbilog::archive
