#pragma once

#include <string>

#include "telemetry/Telemetry.h"
#include "output/OutputWriter.h"
#include "output/RecordingFields.h"

namespace orbilog::output {

enum class JsonLayout {
    Indented,  // two blanks per level, as a single log is printed
    OneLine,   // compact, one object per line for several logs
};

// The decoder's JSON document for a finished load, followed by a line end.
void WriteJson(OutputWriter& out, const std::string& path, const TelemetryStore& store, const RecordingFields& fields,
               const LoadOutcome& outcome, JsonLayout layout);
std::string DecodeJson(const std::string& path, const TelemetryStore& store, const RecordingFields& fields,
                       const LoadOutcome& outcome);

}  // namespace orbilog::output
