#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "telemetry/LogRoad.h"
#include "telemetry/StatusFields.h"
#include "telemetry/TelemetryStore.h"

namespace orbilog {

// The name that stands for standard input among the logs.
inline constexpr std::string_view StandardInputName = "-";

// Standard input as the source of a log's bytes.
class StandardInput final : public ByteSource {
public:
    std::int64_t Read(char* buffer, std::size_t count, std::string& reason) override;
};

// Loads one log as given on the command line into the store, which the
// caller has started afresh (StartNewLog): a file, or standard input for "-".
// The observer, when given, is told what is read.
LoadOutcome LoadLog(TelemetryStore& store, StatusFields& fields, const std::string& path,
                    RawLogObserver* observer = nullptr);

// The same, handing every byte of the log to seen as well, in order, the
// bytes after a 502nd frame header included.
LoadOutcome LoadLog(TelemetryStore& store, StatusFields& fields, const std::string& path,
                    const std::function<void(std::string_view)>& seen);

// Why a load brought nothing to decode: the reason the log cannot be read,
// or "no frame header"; empty for a load that did.
std::string LoadFailure(const LoadOutcome& outcome);

// The note for a load cut at a 502nd frame header.
std::string CutNote();

}  // namespace orbilog
