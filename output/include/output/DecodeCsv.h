#pragma once

#include <string>

#include "telemetry/Telemetry.h"
#include "output/OutputWriter.h"

namespace orbilog::output {

// The frames as CSV (RFC 4180, CRLF line ends): the header row, then a row
// per frame: frame, time, one column per analog channel. With a log column,
// each row starts with the log's path.
void WriteCsvHeader(OutputWriter& out, const TelemetryStore& store, bool logColumn);
void WriteCsvFrames(OutputWriter& out, const TelemetryStore& store, const LoadOutcome& outcome,
                    const std::string* logPath);
std::string DecodeCsv(const TelemetryStore& store, const LoadOutcome& outcome);

}  // namespace orbilog::output
