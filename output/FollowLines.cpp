#include "output/FollowLines.h"

#include "output/JsonWriter.h"
#include "telemetry/Latin1.h"
#include "telemetry/RowFields.h"
#include "telemetry/TelemetryStore.h"

namespace orbilog::output {
namespace {

// The start of a line's object after its brace, up to the frame's time.
void PutFrame(JsonWriter& json, std::string_view type, int frame, std::string_view date, std::string_view time) {
    json.Key("type");
    json.String(type);
    json.Key("frame");
    json.Integer(frame);
    json.Key("date");
    json.String(date);
    json.Key("time");
    json.String(time);
}

}  // namespace

void WriteHeaderLine(OutputWriter& out, int frame, std::string_view date, std::string_view time) {
    JsonWriter json(out, 0);
    json.BeginObject();
    PutFrame(json, "header", frame, date, time);
    json.EndObject();
    out.Put('\n');
}

std::string RowPrefix(int frame, std::string_view date, std::string_view time) {
    std::string prefix;
    {
        OutputWriter out(prefix);
        JsonWriter json(out, 0);
        json.BeginObject();
        PutFrame(json, "row", frame, date, time);
        json.Key("fields");
        out.Flush();
    }
    return prefix + '[';
}

// The fields' keys are fixed texts: only a word needs escaping.
void WriteRowLine(OutputWriter& out, std::string_view prefix, std::string_view row) {
    out.Put(prefix);
    bool first = true;
    std::size_t at = 0;
    std::string text;
    for (const RowField& field : DescribeRow(row)) {
        out.Put(first ? std::string_view(R"({"channel":)") : std::string_view(R"(,{"channel":)"));
        first = false;
        const std::string_view received = row.substr(at, 6);
        at += 6;
        if (field.Channel < 0 || field.Channel >= SlotsPerFrame) {
            // No channel of the satellite: a reader that files fields by
            // channel must not be handed a number; the field as received
            // tells what came instead.
            out.Put(std::string_view(R"(null,"good":)"));
            out.Put(field.Good ? std::string_view("true") : std::string_view("false"));
            out.Put(std::string_view(R"(,"text":)"));
            text.clear();
            AppendLatin1AsUtf8(text, received);
            JsonWriter(out, 0).String(text);
            out.Put('}');
            continue;
        }
        out.PutInteger(field.Channel);
        out.Put(field.Good ? std::string_view(R"(,"good":true)") : std::string_view(R"(,"good":false)"));
        if (field.Channel >= 0 && field.Channel < AnalogChannels) {
            out.Put(std::string_view(R"(,"value":)"));
            if (field.Value == NoValue) out.Put(std::string_view("null"));
            else out.PutValue(field.Channel, field.Value);
        }
        if (field.Channel >= AnalogChannels && field.Channel < SlotsPerFrame) {
            out.Put(std::string_view(R"(,"word":)"));
            JsonWriter(out, 0).String(field.Word);
        }
        out.Put('}');
    }
    out.Put(std::string_view("]}\n"));
}

}  // namespace orbilog::output
