#pragma once

#include <string>
#include <string_view>

#include "output/OutputWriter.h"

namespace orbilog::output {

// The JSON Lines of --follow, each one object and its line end.
// A frame header: {"type":"header","frame":0,"date":"15.07.1988","time":"09:30:12"}.
void WriteHeaderLine(OutputWriter& out, int frame, std::string_view date, std::string_view time);
// A decoded row: the frame's index, date and time, then its ten fields, each
// {"channel":5,"good":true,"value":1.23}; value is null for a bad analog
// field, and a field of channel 60 to 69 gives its "word" instead. A field
// whose channel is none of 00 to 69 gives "channel":null and its six
// characters as received, "text". What
// comes before the fields is the same for every row of a frame: RowPrefix
// makes it once, PutRowLine starts each row with it.
std::string RowPrefix(int frame, std::string_view date, std::string_view time);
void WriteRowLine(OutputWriter& out, std::string_view prefix, std::string_view row);

}  // namespace orbilog::output
