#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "Module1.h"

namespace orbilog::cli {

// The name that stands for standard input among the logs.
inline constexpr std::string_view StandardInputName = "-";

// Loads one log as given on the command line into the store, which the
// caller has reset: a file, or standard input for "-". When seen is given,
// every byte of the log is handed to it as well, in order, the bytes after a
// 502nd frame header included.
LoadOutcome LoadLog(TelemetryStore& store, StatusFields& fields, const std::string& path,
                    const std::function<void(std::string_view)>& seen = {});

// Empties the store for the next log: nothing of the log before stays.
void StartLog(TelemetryStore& store, const std::string& path);

// True for a load that brought nothing to decode, after writing its line to
// err: the log cannot be read, or holds no frame header.
bool LoadFailed(const std::string& path, const LoadOutcome& outcome, std::ostream& err);

}  // namespace orbilog::cli
