// The channel table and the status points' "no data" lines, for the page to
// show before any log is open, from the core's own tables.

#include <memory>

#include "Buffers.h"
#include "output/JsonWriter.h"
#include "output/OutputWriter.h"
#include "telemetry/DigitalStatus.h"
#include "telemetry/TelemetryStore.h"

ORBILOG_EXPORT(orbilog_names) std::int32_t orbilog_names() {
    using namespace orbilog;
    const auto empty = std::make_unique<TelemetryStore>();
    StartNewLog(*empty, {});
    std::string text;
    {
        output::OutputWriter out(text);
        output::JsonWriter json(out, 0);
        json.BeginObject();
        json.Key("channels");
        json.BeginArray();
        for (int channel = 0; channel < AnalogChannels; ++channel) {
            const ChannelInfo& info = empty->ChannelTable[static_cast<std::size_t>(channel)];
            json.BeginObject();
            json.Key("name");
            json.String(info.Name);
            json.Key("unit");
            json.String(info.Unit);
            json.EndObject();
        }
        json.EndArray();
        json.Key("no_data");
        json.BeginArray();
        for (int point = 0; point < StatusPointCount; ++point) json.String(StatusPointShownText(*empty, point));
        json.EndArray();
        json.EndObject();
    }
    orbilog::web::SetOutput(std::move(text));
    return 0;
}
