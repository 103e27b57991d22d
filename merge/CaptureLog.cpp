// A raw log split into frames and rows for the merge, by the reader's own
// item rules, so that the merge sees exactly the rows orbilog-decode decodes.

#include <algorithm>
#include <array>

#include "merge/Capture.h"
#include "telemetry/RawLogParser.h"
#include "telemetry/RowFields.h"
#include "telemetry/RowLayout.h"

namespace orbilog::merge {
namespace {

constexpr std::size_t StampLength = 13;

template <typename Each>
void ForEachItem(std::string_view log, Each&& each) {
    std::size_t i = 0;
    while (i < log.size()) {
        while (i < log.size() && log[i] == ' ') ++i;
        std::size_t end = i;
        while (end < log.size() && log[end] != ',' && log[end] != '\r' && log[end] != '\n') ++end;
        each(log.substr(i, end - i));
        i = end + 1;
    }
}

}  // namespace

int RowKey(std::string_view row) {
    std::array<int, 10> votes{};
    for (std::size_t k = 0; k < static_cast<std::size_t>(FieldsPerRow); ++k) {
        const unsigned digit = static_cast<unsigned char>(row[k * FieldLength]) - unsigned{'0'};
        if (digit <= 9) ++votes[digit];
    }
    int key = -1, most = 0;
    for (int d = 0; d < 10; ++d)
        if (votes[static_cast<std::size_t>(d)] > most) {
            most = votes[static_cast<std::size_t>(d)];
            key = d;
        }
    // A row received mostly wrong may pass the layout test with any digits:
    // half its fields must agree before it counts as a row of that digit.
    return most * 2 >= FieldsPerRow ? key : -1;
}

Capture ReadCapture(std::string name, std::string_view log) {
    Capture capture;
    capture.Name = std::move(name);
    ForEachItem(log, [&](std::string_view item) {
        if (item.size() == RowLength) {
            if (capture.Frames.empty() || !PassesLayoutTest(item)) return;
            CaptureRow row;
            row.Key = RowKey(item);
            row.Text = std::string(item);
            const std::array<RowField, 10> fields = DescribeRow(item);
            for (std::size_t k = 0; k < fields.size(); ++k) row.Passes[k] = fields[k].Good;
            // A digit that does not rise means a new frame whose header was lost:
            // its rows must not be taken for copies of this frame's.
            // A row with no digit to key it by stays where it came.
            int lastKey = -1;
            for (const CaptureRow& earlier : capture.Frames.back().Rows) lastKey = std::max(lastKey, earlier.Key);
            if (row.Key >= 0 && lastKey >= row.Key) capture.Frames.emplace_back();
            capture.Frames.back().Rows.push_back(std::move(row));
            return;
        }
        const std::size_t marker = item.find(FrameHeaderMarker);
        if (marker == std::string_view::npos) return;
        CaptureFrame frame;
        frame.HasHeader = true;
        frame.Stamp = std::string(item.substr(marker + FrameHeaderMarker.size(), StampLength));
        capture.Frames.push_back(std::move(frame));
    });
    return capture;
}

}  // namespace orbilog::merge
