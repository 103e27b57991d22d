#include "DecodeLogs.h"

#include <memory>

#include "DecodeOutput.h"
#include "LogInput.h"

namespace orbilog::cli {

int DecodeLogs(const std::vector<std::string>& logs, OutputForm form, OutputWriter& out, std::ostream& err) {
    const bool several = logs.size() > 1;
    bool csvHeaderWritten = false;
    int status = 0;
    // One store serves every log; it is cleared in full before each.
    auto store = std::make_unique<TelemetryStore>();
    for (const std::string& path : logs) {
        StartNewLog(*store, path);
        RecordingFields fields;
        const LoadOutcome outcome = LoadLog(*store, fields, path);
        if (LoadFailed(path, outcome, err)) {
            status = 1;
            continue;
        }
        if (outcome.Result == LoadOutcome::Kind::Truncated)
            err << "orbilog-decode: " << path << ": warning: only the first 501 frames were read\n";

        if (form == OutputForm::Json) {
            WriteJson(out, path, *store, fields, outcome, several ? JsonLayout::OneLine : JsonLayout::Indented);
        } else {
            if (!csvHeaderWritten) WriteCsvHeader(out, *store, several);
            csvHeaderWritten = true;
            WriteCsvFrames(out, *store, outcome, several ? &path : nullptr);
        }
    }
    return status;
}

}  // namespace orbilog::cli
