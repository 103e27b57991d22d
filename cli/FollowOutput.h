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
// field, and a field of channel 60 to 69 gives its "word" instead. What
// comes before the fields is the same for every row of a frame: RowPrefix
// makes it once, PutRowLine starts each row with it.
std::string RowPrefix(int frame, std::string_view date, std::string_view time);
void WriteRowLine(OutputWriter& out, std::string_view prefix, std::string_view row);

// Reads the log at path from its start and keeps reading what is appended,
// writing a line per frame header and decoded row to out; "-" follows
// standard input until its end. Lines are written in large pieces, at the
// end of each read and at least every 100 ms while a backlog is caught up.
// Ends with 0 once stop is set (by a signal, checked between blocks) or at
// the end of standard input; with 1 when the log cannot be read, shrinks, is
// rewritten, removed or replaced (after every byte still readable through
// the open file was written), when a write fails or the reader of out has
// gone (the reason goes to err); and with 0 and a warning at a 502nd frame
// header.
int FollowLog(const std::string& path, std::FILE* out, std::FILE* err, const volatile std::sig_atomic_t& stop);

}  // namespace orbilog::cli
