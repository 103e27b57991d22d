#pragma once

#include <string>
#include <string_view>

#include "TelemetryStore.h"

namespace orbilog {

// CSV text as spreadsheets read it (RFC 4180): cells split by commas, lines
// ended by CR LF, numbers with "." as decimal separator.

// A cell: the text as it is, or in double quotes, with inner quotes doubled,
// when it holds a comma, a quote or a line end.
std::string CsvCell(std::string_view text);

// The title of an analog channel's column: its number, its name and, when it
// has a unit, the unit in square brackets ("0 Solar Array -Y current [mA]",
// "4 Sun Sensor 1"). Not yet quoted.
std::string ChannelColumnTitle(int channel, const ChannelInfo& info);

// One analog channel over frames first to last: the header "frame", "time"
// and the channel's title, then one line per frame with its number, its time
// and its value, the value cell empty where the frame has none.
std::string ChannelCsv(const TelemetryStore& store, int channel, int first, int last);

}  // namespace orbilog
