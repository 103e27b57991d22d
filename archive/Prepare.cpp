/*
 * Turns one decoded log into the per-frame data the archive stores. Each frame gets a stamp in
 * seconds, and the log gets the earliest and latest of those stamps. Each analog channel gets one
 * readings string covering all frames. The frame count is CurrentFrame + 1.
 */
#include "archive/Prepare.h"

#include <algorithm>

#include "archive/Layout.h"
#include "archive/Stamp.h"

namespace orbilog::archive {

void PrepareLog(const TelemetryStore& store, const FrameCapture& capture, PreparedLog& prepared) {
    const int frames = store.CurrentFrame + 1;
    // Every frame starts with no stamp. A frame whose date or time does not parse stays nullopt
    // and is left out of FirstStamp and LastStamp.
    prepared.Stamps.assign(static_cast<std::size_t>(frames), std::nullopt);
    prepared.FirstStamp.reset();
    prepared.LastStamp.reset();
    for (std::size_t f = 0; f < prepared.Stamps.size(); ++f) {
        const auto stamp = StampSeconds(capture.Dates[f], store.FrameLabels[f]);
        prepared.Stamps[f] = stamp;
        if (!stamp) continue;
        // Min and max are used rather than the first and last frame, since stamps need not rise
        // frame by frame.
        prepared.FirstStamp = prepared.FirstStamp ? std::min(*prepared.FirstStamp, *stamp) : *stamp;
        prepared.LastStamp = prepared.LastStamp ? std::max(*prepared.LastStamp, *stamp) : *stamp;
    }

    // Frame by frame, as the store holds them, with the reading each value
    // was decoded from.
    std::array<bool, AnalogChannels> any{};
    // Each channel starts with a missing reading for every frame, so a frame where the channel
    // holds NoValue keeps the missing reading.
    for (std::string& readings : prepared.Readings) readings = MissingReadings(frames);
    for (std::size_t f = 0; f < static_cast<std::size_t>(frames); ++f) {
        const FrameRecord& values = store.FrameRecords[f];
        const ReadingRecord& readings = store.FrameReadings[f];
        for (std::size_t channel = 0; channel < AnalogChannels; ++channel) {
            if (values[channel] == NoValue) continue;
            PutReading(prepared.Readings[channel], f, readings[channel]);
            any[channel] = true;
        }
    }
    for (std::size_t channel = 0; channel < AnalogChannels; ++channel)
        if (!any[channel]) prepared.Readings[channel].clear();  // no row for it
}

}  // namespace orbilog::archive
