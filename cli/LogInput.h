#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "Module1.h"

namespace orbilog::cli {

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

// True for a load that brought nothing to decode, after writing its line to
// err: the log cannot be read, or holds no frame header.
bool LoadFailed(const std::string& path, const LoadOutcome& outcome, std::ostream& err);

}  // namespace orbilog::cli
