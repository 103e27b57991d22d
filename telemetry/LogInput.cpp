/*
 * Loads a log by checking, in order, for the standard input name, for a source that an opener
 * recognises by its first bytes, and otherwise for a raw log file. It also turns outcomes into
 * messages for the user. A function given for seen bytes is wrapped in an observer that receives
 * every byte read.
 */
#include "telemetry/LogInput.h"

#include "telemetry/BusyGuard.h"
#include "telemetry/LogFile.h"
#include "telemetry/RawLogReader.h"

namespace orbilog {
namespace {

// Hands every byte read to a function, as an observer of the road.
class ByteTap final : public RawLogObserver {
public:
    explicit ByteTap(const std::function<void(std::string_view)>& seen) : seen_(seen) {}
    void BytesRead(std::string_view bytes) override { seen_(bytes); }
    bool WantsEveryByte() const override { return true; }

private:
    // Holds only a reference, so the function must outlive the tap; LoadLog keeps both for the
    // length of the call.
    const std::function<void(std::string_view)>& seen_;
};

}  // namespace

std::int64_t StandardInput::Read(char* buffer, std::size_t count, std::string& reason) {
    return ReadStandardInput(buffer, count, reason);
}

bool OpenerRecognises(const SourceOpener* opener, const std::string& path) {
    // No opener, or the standard input name, means not recognised, and so does a path that cannot
    // be opened.
    if (opener == nullptr || path == StandardInputName) return false;
    std::string reason;
    const std::unique_ptr<LogFile> file = OpenLogFile(path, reason);
    if (!file) return false;
    // The opener says how many leading bytes it needs, and ReadAt reads up to that many from
    // offset 0.
    std::string first(opener->FirstBytesWanted(), '\0');
    const std::int64_t got = file->ReadAt(0, first.data(), first.size(), reason);
    if (got <= 0) return false;
    // The test sees only the bytes actually read, for example 3 of a wanted 16 for a three-byte
    // file.
    first.resize(static_cast<std::size_t>(got));
    return opener->Recognises(first);
}

LoadOutcome LoadLog(TelemetryStore& store, StatusFields& fields, const std::string& path, RawLogObserver* observer,
                    const SourceOpener* opener) {
    if (path == StandardInputName) {
        StandardInput input;
        return LoadFromSource(store, fields, input, LargestReadBlock, observer);
    }
    if (OpenerRecognises(opener, path)) {
        std::string reason;
        const std::unique_ptr<ByteSource> source = opener->Open(path, reason);
        if (source) {
            LoadOutcome outcome = LoadFromSource(store, fields, *source, LargestReadBlock, observer);
            if (outcome.Result == LoadOutcome::Kind::Complete) {
                // What there was is decoded, as of a log cut short.
                if (std::string early = source->EndedEarly(); !early.empty()) {
                    outcome.Result = LoadOutcome::Kind::Truncated;
                    outcome.Reason = std::move(early);
                }
            }
            return outcome;
        }
        // When a recognised source cannot be opened, the store's frame is reset and the opener's
        // reason is returned.
        const BusyGuard busy(fields);
        store.CurrentFrame = 0;
        LoadOutcome failed;
        failed.Result = LoadOutcome::Kind::CannotRead;
        failed.Reason = reason;
        return failed;
    }
    return LoadRawLog(store, fields, path, observer);
}

LoadOutcome LoadLog(TelemetryStore& store, StatusFields& fields, const std::string& path,
                    const std::function<void(std::string_view)>& seen, const SourceOpener* opener) {
    // An empty function means loading with no observer at all.
    if (!seen) return LoadLog(store, fields, path, nullptr, opener);
    ByteTap tap(seen);
    return LoadLog(store, fields, path, &tap, opener);
}

std::string LoadFailure(const LoadOutcome& outcome) {
    switch (outcome.Result) {
        // Complete and Truncated give an empty string, because they are not failures.
        case LoadOutcome::Kind::CannotRead: return outcome.Reason;
        case LoadOutcome::Kind::NoFrameHeader: return "no frame header";
        case LoadOutcome::Kind::Complete:
        case LoadOutcome::Kind::Truncated: break;
    }
    return {};
}

std::string CutNote() {
    return "warning: only the first " + std::to_string(FrameCapacity) + " frames were read";
}

std::string CutNote(const LoadOutcome& outcome) {
    // A reason carried by the outcome, such as a source that ended early, replaces the frame-count
    // text.
    return outcome.Reason.empty() ? CutNote() : "warning: " + outcome.Reason;
}

}  // namespace orbilog
