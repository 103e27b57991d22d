#include "DecodeLogs.h"

#include <memory>

#include "output/DecodeCsv.h"
#include "output/DecodeJson.h"
#include "telemetry/LoadAhead.h"
#include "telemetry/LogInput.h"

namespace orbilog::cli {
namespace {

using namespace output;

// One log's load: the store it fills, the last field texts, the outcome,
// and the lines it has for standard error.
struct LoadedLog {
    std::unique_ptr<TelemetryStore> Store = std::make_unique<TelemetryStore>();
    RecordingFields Fields;
    LoadOutcome Outcome;
    bool Failed = false;
    std::string Messages;
};

void Load(LoadedLog& log, const std::string& path, const SourceOpener* opener) {
    StartNewLog(*log.Store, path);
    log.Fields = RecordingFields();
    log.Outcome = LoadLog(*log.Store, log.Fields, path, nullptr, opener);
    const std::string failure = LoadFailure(log.Outcome);
    log.Failed = !failure.empty();
    if (log.Failed)
        log.Messages = "orbilog-decode: " + path + ": " + failure + "\n";
    else if (log.Outcome.Result == LoadOutcome::Kind::Truncated)
        log.Messages = "orbilog-decode: " + path + ": " + CutNote() + "\n";
}

// Writes the logs one by one, each once it is loaded.
class LogPrinter {
public:
    LogPrinter(OutputForm form, bool several, OutputWriter& out, std::ostream& err)
        : form_(form), several_(several), out_(out), err_(err) {}

    void Print(const LoadedLog& log, const std::string& path) {
        err_ << log.Messages;
        if (log.Failed) {
            status_ = 1;
            return;
        }
        if (form_ == OutputForm::Json) {
            WriteJson(out_, path, *log.Store, log.Fields, log.Outcome, several_ ? JsonLayout::OneLine : JsonLayout::Indented);
        } else {
            if (!csvHeaderWritten_) WriteCsvHeader(out_, *log.Store, several_);
            csvHeaderWritten_ = true;
            WriteCsvFrames(out_, *log.Store, log.Outcome, several_ ? &path : nullptr);
        }
    }

    int Status() const { return status_; }

private:
    OutputForm form_;
    bool several_;
    OutputWriter& out_;
    std::ostream& err_;
    bool csvHeaderWritten_ = false;
    int status_ = 0;
};

}  // namespace

int DecodeLogs(const std::vector<std::string>& logs, OutputForm form, OutputWriter& out, std::ostream& err,
               const SourceOpener* opener) {
    LogPrinter printer(form, logs.size() > 1, out, err);
    if (logs.size() == 1) {
        LoadedLog log;
        Load(log, logs.front(), opener);
        printer.Print(log, logs.front());
        return printer.Status();
    }
    LoadAhead<LoadedLog> loads(logs.size(), [&logs, opener](LoadedLog& log, std::size_t i, auto&) { Load(log, logs[i], opener); });
    for (std::size_t i = 0; i < logs.size(); ++i) {
        printer.Print(loads.Get(i), logs[i]);
        loads.Done(i);
    }
    return printer.Status();
}

}  // namespace orbilog::cli
