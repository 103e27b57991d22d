/*
 * Prepares a decoded log for the archive in two passes over its frames. The first pass turns each
 * frame's capture date and label into seconds, leaving frames without a stamp as nullopt, and
 * tracks the earliest and latest stamp. The second pass maps every present analog value back to
 * its raw reading and writes it into that channel's string, which starts as MissingReadings for
 * all frames and is emptied when the channel has no value in any frame.
 */
#include "Prepare.h"

#include <algorithm>

#include "Readings.h"
#include "Sqlite.h"
#include "Stamp.h"
#include "ValueTable.h"

namespace orbilog::cli::archive {

void PrepareLog(const TelemetryStore& store, const FrameCapture& capture, PreparedLog& prepared) {
    // The count is CurrentFrame + 1: a CurrentFrame of 4 gives frames 0 to 4.
    const int frames = store.CurrentFrame + 1;
    prepared.Stamps.assign(static_cast<std::size_t>(frames), std::nullopt);
    prepared.FirstStamp.reset();
    prepared.LastStamp.reset();
    for (std::size_t f = 0; f < prepared.Stamps.size(); ++f) {
        const auto stamp = StampSeconds(capture.Dates[f], store.FrameLabels[f]);
        prepared.Stamps[f] = stamp;
        if (!stamp) continue;
        prepared.FirstStamp = prepared.FirstStamp ? std::min(*prepared.FirstStamp, *stamp) : *stamp;
        prepared.LastStamp = prepared.LastStamp ? std::max(*prepared.LastStamp, *stamp) : *stamp;
    }

    // Frame by frame, as the store holds them. A sensor's value often stays
    // from frame to frame: its reading is looked up again only when it changes.
    std::array<bool, AnalogChannels> any{};
    std::array<float, AnalogChannels> lastValue;
    std::array<int, AnalogChannels> lastReading{};
    lastValue.fill(NoValue);
    for (std::string& readings : prepared.Readings) readings = MissingReadings(frames);
    for (int f = 0; f < frames; ++f) {
        const auto& record = store.FrameRecords[static_cast<std::size_t>(f)];
        for (std::size_t channel = 0; channel < AnalogChannels; ++channel) {
            const float value = record[channel];
            if (value == NoValue) continue;
            // lastValue starts as NoValue, and NoValue is skipped above, so a channel's first
            // value is always looked up.
            if (value != lastValue[channel]) {
                const int reading = ReadingOf(static_cast<int>(channel), value);
                if (reading < 0)
                    throw ArchiveError("a value of channel " + std::to_string(channel) + " that no reading gives");
                lastValue[channel] = value;
                lastReading[channel] = reading;
            }
            PutReading(prepared.Readings[channel], f, lastReading[channel]);
            any[channel] = true;
        }
    }
    for (std::size_t channel = 0; channel < AnalogChannels; ++channel)
        if (!any[channel]) prepared.Readings[channel].clear();  // no row for it
}

}  // namespace orbilog::cli::archive
