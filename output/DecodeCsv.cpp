/*
 * Writes decoded analog frames as CSV: WriteCsvHeader gives the title row, and WriteCsvFrames
 * gives one row per frame that FramesRead counts, each with its number, label and every analog
 * channel's value. A log column is written first when the header's logColumn is true or the
 * frames' logPath is non-null, so the two calls must agree or the columns shift; DecodeCsv writes
 * both without it into a string.
 */
#include "output/DecodeCsv.h"

#include "output/CsvText.h"
#include "output/FramesRead.h"
#include "telemetry/PathText.h"

namespace orbilog::output {

void WriteCsvHeader(OutputWriter& out, const TelemetryStore& store, bool logColumn) {
    CsvWriter csv(out);
    if (logColumn) csv.Text("log");
    csv.Text("frame");
    csv.Text("time");
    for (int ch = 0; ch < AnalogChannels; ++ch)
        csv.Text(ChannelColumnTitle(ch, store.ChannelTable[static_cast<std::size_t>(ch)]));
    csv.EndRow();
}

void WriteCsvFrames(OutputWriter& out, const TelemetryStore& store, const LoadOutcome& outcome,
                    const std::string* logPath) {
    // The path's text is computed once and repeated on every row.
    const std::string log = logPath ? PathText(*logPath) : std::string();
    const int frames = FramesRead(store, outcome);
    CsvWriter csv(out);
    for (int frame = 0; frame < frames; ++frame) {
        const FrameRecord& record = store.FrameRecords[static_cast<std::size_t>(frame)];
        if (logPath) csv.Text(log);
        csv.Integer(frame);
        csv.Text(store.FrameLabels[static_cast<std::size_t>(frame)]);
        for (int ch = 0; ch < AnalogChannels; ++ch) csv.Value(ch, record[static_cast<std::size_t>(ch)]);
        csv.EndRow();
    }
}

std::string DecodeCsv(const TelemetryStore& store, const LoadOutcome& outcome) {
    std::string text;
    {
        OutputWriter out(text);
        WriteCsvHeader(out, store, false);
        WriteCsvFrames(out, store, outcome, nullptr);
    }
    return text;
}

}  // namespace orbilog::output
