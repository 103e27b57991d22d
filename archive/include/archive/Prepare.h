#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/FrameCapture.h"
#include "telemetry/Telemetry.h"

namespace orbilog::archive {

// What the archive keeps of a decoded log besides its texts, worked out
// before the write transaction (on the thread that read the log).
struct PreparedLog {
    std::vector<std::optional<std::int64_t>> Stamps;  // each frame's, where its header names a real date and time
    std::optional<std::int64_t> FirstStamp, LastStamp;
    std::array<std::string, AnalogChannels> Readings;  // each channel's (see Layout.h); empty: it has no value
};

void PrepareLog(const TelemetryStore& store, const FrameCapture& capture, PreparedLog& prepared);

}  // namespace orbilog::archive
