#include "DecodeLogs.h"

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "DecodeCsv.h"
#include "DecodeJson.h"
#include "LogInput.h"

namespace orbilog::cli {
namespace {

// One log's load: the store it fills, the last field texts, the outcome,
// and the lines it has for standard error.
struct LoadedLog {
    std::unique_ptr<TelemetryStore> Store = std::make_unique<TelemetryStore>();
    RecordingFields Fields;
    LoadOutcome Outcome;
    bool Failed = false;
    std::string Messages;
};

void Load(LoadedLog& log, const std::string& path) {
    StartNewLog(*log.Store, path);
    log.Fields = RecordingFields();
    log.Outcome = LoadLog(*log.Store, log.Fields, path);
    std::ostringstream messages;
    log.Failed = LoadFailed(path, log.Outcome, messages);
    if (!log.Failed && log.Outcome.Result == LoadOutcome::Kind::Truncated)
        messages << "orbilog-decode: " << path << ": warning: only the first 501 frames were read\n";
    log.Messages = std::move(messages).str();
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

// Two loads in turn: while log i is written, log i + 1 is loaded on a second
// thread. Output keeps the order given; memory holds two stores at most.
class LoadAhead {
public:
    explicit LoadAhead(const std::vector<std::string>& logs) : logs_(logs), loader_([this] { Run(); }) {}

    ~LoadAhead() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        loader_.join();
    }

    // Waits for log i (in order: 0, 1, ...) and hands it over; Done(i) gives its slot back.
    const LoadedLog& Get(std::size_t i) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return loaded_ > i || error_; });
        if (error_) std::rethrow_exception(error_);
        return slots_[i % 2];
    }

    void Done(std::size_t i) {
        {
            std::lock_guard lock(mutex_);
            printed_ = i + 1;
        }
        changed_.notify_all();
    }

private:
    void Run() {
        try {
            for (std::size_t i = 0; i < logs_.size(); ++i) {
                {
                    // Slot i % 2 is free once log i - 2 is printed.
                    std::unique_lock lock(mutex_);
                    changed_.wait(lock, [&] { return stopping_ || printed_ + 2 > i; });
                    if (stopping_) return;
                }
                Load(slots_[i % 2], logs_[i]);
                {
                    std::lock_guard lock(mutex_);
                    loaded_ = i + 1;
                }
                changed_.notify_all();
            }
        } catch (...) {
            {
                std::lock_guard lock(mutex_);
                error_ = std::current_exception();
            }
            changed_.notify_all();
        }
    }

    const std::vector<std::string>& logs_;
    LoadedLog slots_[2];
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t loaded_ = 0;   // logs loaded so far
    std::size_t printed_ = 0;  // logs printed so far
    bool stopping_ = false;
    std::exception_ptr error_;
    std::thread loader_;  // last: starts once the rest is in place
};

}  // namespace

int DecodeLogs(const std::vector<std::string>& logs, OutputForm form, OutputWriter& out, std::ostream& err) {
    LogPrinter printer(form, logs.size() > 1, out, err);
    if (logs.size() == 1) {
        LoadedLog log;
        Load(log, logs.front());
        printer.Print(log, logs.front());
        return printer.Status();
    }
    LoadAhead loads(logs);
    for (std::size_t i = 0; i < logs.size(); ++i) {
        printer.Print(loads.Get(i), logs[i]);
        loads.Done(i);
    }
    return printer.Status();
}

}  // namespace orbilog::cli
