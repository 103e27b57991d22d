/*
 * Turns a loaded log's store, field texts and outcome into the decoder's JSON and CSV text, and
 * maps field kinds onto numbered text slots. RecordingFields keeps one text per slot: SlotOf
 * places a field and FieldAt turns a slot back into a field, so the two must keep the same layout.
 * WriteJson and the CSV writers put text into an OutputWriter, while DecodeJson and DecodeCsv wrap
 * them to return a string. WriteCsvHeader goes once before the frames, with logColumn matching
 * whether WriteCsvFrames gets a logPath.
 */
#include "DecodeOutput.h"

#include "CsvText.h"
#include "JsonWriter.h"
#include "PathText.h"

namespace orbilog::cli {
namespace {

constexpr int Text1Slots = 60;

// Slot layout: Text1 takes slots 0 to 59, Text2 takes 60, Text3 starts at 61 and Text4 takes 66;
// for example, Text3 index 2 gives 60 + 1 + 2 = 63.
int SlotOf(FieldId field) {
    switch (field.Kind) {
        case FieldKind::Text1: return field.Index;
        case FieldKind::Text2: return Text1Slots;
        case FieldKind::Text3: return Text1Slots + 1 + field.Index;
        case FieldKind::Text4: return Text1Slots + 6;
    }
    // A kind no case matches gives -1, which Write drops.
    return -1;
}

// A log without a frame header has no frames; otherwise frames run from 0 to CurrentFrame, so a
// CurrentFrame of 9 gives 10 frames.
int FramesRead(const TelemetryStore& store, const LoadOutcome& outcome) {
    return outcome.Result == LoadOutcome::Kind::NoFrameHeader ? 0 : store.CurrentFrame + 1;
}

}  // namespace

// Reverses SlotOf: 63 is past 60 and at most 65, so it gives Text3(63 - 61) = Text3(2); any slot
// above 65 reads as Text4.
FieldId RecordingFields::FieldAt(int slot) {
    if (slot < Text1Slots) return Text1(slot);
    if (slot == Text1Slots) return Text2();
    if (slot <= Text1Slots + 5) return Text3(slot - Text1Slots - 1);
    return Text4();
}

void RecordingFields::Write(FieldId field, std::string_view text) {
    const int slot = SlotOf(field);
    // A slot outside texts_, including -1, is ignored.
    if (slot >= 0 && slot < static_cast<int>(texts_.size())) texts_[static_cast<std::size_t>(slot)] = std::string(text);
}

void WriteJson(OutputWriter& out, const std::string& path, const TelemetryStore& store,
               const RecordingFields& fields, const LoadOutcome& outcome, JsonLayout layout) {
    const int frames = FramesRead(store, outcome);
    // Indent 0 writes the whole object on one line, as several logs need.
    JsonWriter json(out, layout == JsonLayout::Indented ? 2 : 0);
    json.BeginObject();
    json.Key("path");
    json.String(PathText(path));
    json.Key("frames");
    json.Integer(frames);
    json.Key("current_frame");
    json.Integer(store.CurrentFrame);
    json.Key("truncated");
    json.Bool(outcome.Result == LoadOutcome::Kind::Truncated);
    json.Key("good_values");
    json.Integer(static_cast<std::int64_t>(store.GoodValueCount));
    json.Key("bad_values");
    json.Integer(static_cast<std::int64_t>(store.BadValueCount));

    json.Key("fields");
    json.BeginObject();
    for (int slot = 0; slot < static_cast<int>(fields.Texts().size()); ++slot) {
        const auto& text = fields.Texts()[static_cast<std::size_t>(slot)];
        // Only slots that were written appear, in slot order.
        if (!text) continue;
        json.Key(FieldName(RecordingFields::FieldAt(slot)));
        json.String(*text);
    }
    json.EndObject();

    json.Key("frame_labels");
    json.BeginArray();
    // Uses the count from FramesRead, so a log without a frame header gets empty frame arrays.
    for (int frame = 0; frame < frames; ++frame) json.String(store.FrameLabels[static_cast<std::size_t>(frame)]);
    json.EndArray();

    json.Key("values");
    json.BeginArray();
    for (int frame = 0; frame < frames; ++frame) {
        json.BeginArray();
        for (int ch = 0; ch < AnalogChannels; ++ch)
            json.Value(store.FrameRecords[static_cast<std::size_t>(frame)][static_cast<std::size_t>(ch)]);
        json.EndArray();
    }
    json.EndArray();

    json.Key("digital_words");
    json.BeginArray();
    for (const std::string& word : store.DigitalWords) json.String(word);
    json.EndArray();

    json.Key("status_points");
    json.BeginArray();
    for (int point = 0; point < StatusPointCount; ++point) json.String(StatusPointText(store, point));
    json.EndArray();

    json.EndObject();
    // Each object ends its own line, so several one-line objects make JSON Lines.
    out.Put('\n');
}

std::string DecodeJson(const std::string& path, const TelemetryStore& store, const RecordingFields& fields,
                       const LoadOutcome& outcome) {
    std::string text;
    {
        // The writer's lifetime ends inside the braces, before text is returned.
        OutputWriter out(text);
        WriteJson(out, path, store, fields, outcome, JsonLayout::Indented);
    }
    return text;
}

void WriteCsvHeader(OutputWriter& out, const TelemetryStore& store, bool logColumn) {
    if (logColumn) out.Put("log,");
    out.Put("frame,time");
    for (int ch = 0; ch < AnalogChannels; ++ch) {
        out.Put(',');
        out.Put(CsvCell(ChannelColumnTitle(ch, store.ChannelTable[static_cast<std::size_t>(ch)])));
    }
    out.Put("\r\n");
}

void WriteCsvFrames(OutputWriter& out, const TelemetryStore& store, const LoadOutcome& outcome,
                    const std::string* logPath) {
    // Built once per log and put at the start of every row, so it matches the header's "log,"
    // column.
    const std::string logCell = logPath ? CsvCell(PathText(*logPath)) + "," : std::string();
    const int frames = FramesRead(store, outcome);
    for (int frame = 0; frame < frames; ++frame) {
        out.Put(logCell);
        out.PutInteger(frame);
        out.Put(',');
        out.Put(CsvCell(store.FrameLabels[static_cast<std::size_t>(frame)]));
        for (int ch = 0; ch < AnalogChannels; ++ch) {
            out.Put(',');
            const float value = store.FrameRecords[static_cast<std::size_t>(frame)][static_cast<std::size_t>(ch)];
            // A channel holding NoValue leaves its cell empty, so every row keeps the header's
            // column count.
            if (value != NoValue) out.PutValue(value);
        }
        out.Put("\r\n");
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

}  // namespace orbilog::cli
