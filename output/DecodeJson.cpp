/*
 * Writes a store's decoded state as a single JSON object: the path, the frame count, the current
 * frame, the truncation flag, the good and bad value counts, the recording's fields by key, and
 * then arrays of frame labels, per-frame values, digital words and status points. The labels and
 * values arrays share the FramesRead count, so entry n of each belongs to the same frame;
 * DecodeJson returns the indented form as a string.
 */
#include "output/DecodeJson.h"

#include "output/FramesRead.h"
#include "output/JsonWriter.h"
#include "telemetry/PathText.h"

namespace orbilog::output {

void WriteJson(OutputWriter& out, const std::string& path, const TelemetryStore& store,
               const RecordingFields& fields, const LoadOutcome& outcome, JsonLayout layout) {
    const int frames = FramesRead(store, outcome);
    // An indent of 2 gives the indented layout, and 0 gives the compact one.
    JsonWriter json(out, layout == JsonLayout::Indented ? 2 : 0);
    json.BeginObject();
    json.Key("path");
    json.String(PathText(path));
    json.Key("frames");
    json.Integer(frames);
    json.Key("current_frame");
    json.Integer(store.CurrentFrame);
    json.Key("truncated");
    // True only for the Truncated outcome; every other kind gives false.
    json.Bool(outcome.Result == LoadOutcome::Kind::Truncated);
    json.Key("good_values");
    json.Integer(static_cast<std::int64_t>(store.GoodValueCount));
    json.Key("bad_values");
    json.Integer(static_cast<std::int64_t>(store.BadValueCount));

    json.Key("fields");
    json.BeginObject();
    // Slots without text are left out entirely rather than written as null.
    for (int slot = 0; slot < static_cast<int>(fields.Texts().size()); ++slot) {
        const auto& text = fields.Texts()[static_cast<std::size_t>(slot)];
        if (!text) continue;
        json.Key(FieldKey(FieldAtSlot(slot)));
        json.String(*text);
    }
    json.EndObject();

    json.Key("frame_labels");
    json.BeginArray();
    for (int frame = 0; frame < frames; ++frame) json.String(store.FrameLabels[static_cast<std::size_t>(frame)]);
    json.EndArray();

    json.Key("values");
    json.BeginArray();
    for (int frame = 0; frame < frames; ++frame)
        json.Values(store.FrameRecords[static_cast<std::size_t>(frame)].data(), AnalogChannels);
    json.EndArray();

    json.Key("digital_words");
    json.BeginArray();
    // Every digital word in the store is written, whatever the frame count.
    for (const std::string& word : store.DigitalWords) json.String(word);
    json.EndArray();

    json.Key("status_points");
    json.BeginArray();
    // A point whose word never arrived is unknown: null, not off.
    for (int point = 0; point < StatusPointCount; ++point) {
        if (StatusPointKnown(store, point))
            json.String(StatusPointText(store, point));
        else
            json.Null();
    }
    json.EndArray();

    json.EndObject();
    // A newline ends the object, so each written object ends on its own line.
    out.Put('\n');
}

std::string DecodeJson(const std::string& path, const TelemetryStore& store, const RecordingFields& fields,
                       const LoadOutcome& outcome) {
    std::string text;
    {
        OutputWriter out(text);
        WriteJson(out, path, store, fields, outcome, JsonLayout::Indented);
    }
    return text;
}

}  // namespace orbilog::output
