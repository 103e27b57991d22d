#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "output/OutputWriter.h"
#include "telemetry/LogInput.h"

namespace orbilog::cli {

enum class OutputForm { Json, Csv };

// Decodes the logs in the order given. One log prints as it always has:
// indented JSON, or CSV without a log column. Several logs print as JSON
// Lines (one compact object per log) or as one CSV whose first column names
// the log. A log that cannot be read or holds no frame header gets a line on
// err and prints nothing; the others are still decoded. Returns the exit
// status: 1 when any log failed, else 0.
// A file that opener recognises (a recording) is decoded from the log text it gives.
// With several logs, each is flushed once printed, and a reader of standard
// output that has gone ends the run at once (status 1, the write error on err
// or left in out for its Flush): abandon, when given, is called first, to
// end a load under way.
int DecodeLogs(const std::vector<std::string>& logs, OutputForm form, output::OutputWriter& out, std::ostream& err,
               const SourceOpener* opener = nullptr, const std::function<void()>& abandon = {});

}  // namespace orbilog::cli
