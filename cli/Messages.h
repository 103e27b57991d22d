#pragma once

#include <string_view>

#include "output/OutputWriter.h"

namespace orbilog::cli {

// The messages both command-line programs give, named by the program.

// "PROGRAM: message", a blank line and the usage on standard error; the
// status of wrong usage, 2.
int UsageError(std::string_view program, std::string_view message, std::string_view usage);

// Hands what out holds to its file: status, or 1 with "PROGRAM: write
// error: reason" on standard error when a write or the flush failed.
int Finish(std::string_view program, output::OutputWriter& out, int status);

// Writes text to standard output, as Finish ends.
int Print(std::string_view program, std::string_view text);

}  // namespace orbilog::cli
