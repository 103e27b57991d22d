/*
 * Builds CSV text. CsvCell quotes a single cell, ChannelColumnTitle makes a column heading, and
 * ChannelCsv assembles a whole one-channel table into one string.
 */
#include "CsvText.h"

#include "PlainDecimal.h"

namespace orbilog {

std::string CsvCell(std::string_view text) {
    // For example, a"b becomes "a""b", and a,b becomes "a,b".
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string ChannelColumnTitle(int channel, const ChannelInfo& info) {
    std::string title = PlainIntegerText(channel) + " " + info.Name;
    if (!info.Unit.empty()) title += " [" + info.Unit + "]";
    return title;
}

// channel must index ChannelTable, and every frame from first to last must index FrameLabels and
// FrameRecords. If first is greater than last, only the header line is returned.
std::string ChannelCsv(const TelemetryStore& store, int channel, int first, int last) {
    const auto slot = static_cast<std::size_t>(channel);
    std::string csv = "frame,time,";
    csv += CsvCell(ChannelColumnTitle(channel, store.ChannelTable[slot]));
    csv += "\r\n";
    for (int frame = first; frame <= last; ++frame) {
        const auto index = static_cast<std::size_t>(frame);
        csv += PlainIntegerText(frame);
        csv += ',';
        csv += CsvCell(store.FrameLabels[index]);
        csv += ',';
        const float value = store.FrameRecords[index][slot];
        // NoValue leaves the value cell empty, so the line ends in a comma.
        if (value != NoValue) csv += PlainDecimalText(value, ".");
        csv += "\r\n";
    }
    return csv;
}

}  // namespace orbilog
