#pragma once

#include "telemetry/Telemetry.h"

namespace orbilog::output {

// The frames a finished load holds: none when the log had no frame header.
inline int FramesRead(const TelemetryStore& store, const LoadOutcome& outcome) {
    return outcome.Result == LoadOutcome::Kind::NoFrameHeader ? 0 : store.CurrentFrame + 1;
}

}  // namespace orbilog::output
