#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "Module1.h"

namespace orbilog::cli {

// The name that stands for standard input among the logs.
inline constexpr std::string_view StandardInputName = "-";

// Loads one log as given on the command line into the store, which the
// caller has reset: a file, or standard input for "-". Each block read from
// standard input is also handed to seen, when given.
LoadOutcome LoadLog(TelemetryStore& store, StatusFields& fields, const std::string& path,
                    const std::function<void(std::string_view)>& seen = {});

}  // namespace orbilog::cli
