#include "DecodeLogs.h"

#include <chrono>
#include <memory>

#include "Console.h"
#include "output/DecodeCsv.h"
#include "output/DecodeJson.h"
#include "telemetry/LoadAhead.h"
#include "telemetry/LogInput.h"

namespace orbilog::cli {
namespace {

using namespace output;

// How often the reader of standard output is looked at while a log loads.
constexpr int ReaderCheckMilliseconds = 100;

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
    // The slot held an earlier log: its lines are said already.
    log.Messages.clear();
    if (log.Failed)
        log.Messages = "orbilog-decode: " + path + ": " + failure + "\n";
    else if (log.Outcome.Result == LoadOutcome::Kind::Truncated)
        log.Messages = "orbilog-decode: " + path + ": " + CutNote(log.Outcome) + "\n";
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
               const SourceOpener* opener, const std::function<void()>& abandon) {
    LogPrinter printer(form, logs.size() > 1, out, err);
    if (logs.size() == 1) {
        LoadedLog log;
        Load(log, logs.front(), opener);
        printer.Print(log, logs.front());
        return printer.Status();
    }
    LoadAhead<LoadedLog> loads(logs.size(), [&logs, opener](LoadedLog& log, std::size_t i, auto&) { Load(log, logs[i], opener); });
    for (std::size_t i = 0; i < logs.size(); ++i) {
        // A recording may take minutes to load: while it does, a reader that
        // has gone ends the run, and the load under way with it.
        LoadedLog* log = nullptr;
        while ((log = loads.GetWithin(i, std::chrono::milliseconds(ReaderCheckMilliseconds))) == nullptr) {
            if (std::string reason; OutputGone(0, reason)) {
                if (abandon) abandon();
                err << "orbilog-decode: write error: " << reason << "\n";
                return 1;
            }
        }
        printer.Print(*log, logs[i]);
        loads.Done(i);
        // Each log goes out whole once it is printed, so that a reader that
        // has gone is known before the next one is loaded.
        if (!out.Flush()) {
            if (abandon) abandon();
            break;
        }
    }
    return printer.Status();
}

}  // namespace orbilog::cli
