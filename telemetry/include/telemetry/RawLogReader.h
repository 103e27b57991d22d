#pragma once

#include <string>

#include "telemetry/LogRoad.h"
#include "telemetry/RawLogParser.h"
#include "telemetry/StatusFields.h"
#include "telemetry/TelemetryStore.h"

namespace orbilog {

// Reads the raw log at path (UTF-8) from start to end into the store, which
// the caller has started afresh. Only regular files are read. The sink is set
// busy first and idle last, also when an exception leaves the load. The
// observer, when given, is told what the load reads.
LoadOutcome LoadRawLog(TelemetryStore& store, StatusFields& fields, const std::string& path,
                       RawLogObserver* observer = nullptr);

}  // namespace orbilog
