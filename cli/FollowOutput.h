#pragma once

#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>

#include "OutputWriter.h"

namespace orbilog::cli {

// The JSON Lines of --follow, each one object and its line end.
// A frame header: {"type":"header","frame":0,"date":"15.07.1988","time":"09:30:12"}.
void WriteHeaderLine(OutputWriter& out, int frame, std::string_view date, std::string_view time);
// A decoded row: the frame's index, date and time, then its ten fields, each
// {"channel":5,"good":true,"value":1.23}; value is null for a bad analog
// field, and a field of channel 60 to 69 gives its "word" instead.
void WriteRowLine(OutputWriter& out, int frame, std::string_view date, std::string_view time, std::string_view row);

// Reads the log at path from its start and keeps reading what is appended,
// writing a line per frame header and decoded row to out, flushed per line.
// Ends with 0 once stop is set (by a signal), with 1 when the log cannot be
// read, shrinks or is replaced, or a write fails (the reason goes to err),
// and with 0 and a warning at a 502nd frame header.
int FollowLog(const std::string& path, std::FILE* out, std::FILE* err, const volatile std::sig_atomic_t& stop);

}  // namespace orbilog::cli
