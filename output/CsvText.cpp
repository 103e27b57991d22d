/*
 * Builds CSV text for one analog channel over a range of frames: a header row of frame, time and
 * the channel's title, then one row per frame with its number, label and value.
 */
#include "output/CsvText.h"

#include "telemetry/PlainDecimal.h"

namespace orbilog::output {

// Channel 3 named "Temp" with unit "C" gives "3 Temp [C]"; an empty unit leaves out the brackets.
std::string ChannelColumnTitle(int channel, const ChannelInfo& info) {
    std::string title = PlainIntegerText(channel) + " " + info.Name;
    if (!info.Unit.empty()) title += " [" + info.Unit + "]";
    return title;
}

std::string ChannelCsv(const TelemetryStore& store, int channel, int first, int last) {
    std::string text;
    StringSink sink{text};
    CsvWriter csv(sink);
    csv.Text("frame");
    csv.Text("time");
    csv.Text(ChannelColumnTitle(channel, store.ChannelTable[static_cast<std::size_t>(channel)]));
    csv.EndRow();
    // first and last are both inclusive, and neither the frames nor the channel are checked
    // against the store's tables, so the caller must keep them in range.
    for (int frame = first; frame <= last; ++frame) {
        const auto index = static_cast<std::size_t>(frame);
        csv.Integer(frame);
        csv.Text(store.FrameLabels[index]);
        csv.Value(channel, store.FrameRecords[index][static_cast<std::size_t>(channel)]);
        csv.EndRow();
    }
    return text;
}

}  // namespace orbilog::output
