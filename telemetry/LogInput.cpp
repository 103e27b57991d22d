#include "telemetry/LogInput.h"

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
    const std::function<void(std::string_view)>& seen_;
};

}  // namespace

std::int64_t StandardInput::Read(char* buffer, std::size_t count, std::string& reason) {
    return ReadStandardInput(buffer, count, reason);
}

LoadOutcome LoadLog(TelemetryStore& store, StatusFields& fields, const std::string& path, RawLogObserver* observer) {
    if (path == StandardInputName) {
        StandardInput input;
        return LoadFromSource(store, fields, input, LargestReadBlock, observer);
    }
    return LoadRawLog(store, fields, path, observer);
}

LoadOutcome LoadLog(TelemetryStore& store, StatusFields& fields, const std::string& path,
                    const std::function<void(std::string_view)>& seen) {
    if (!seen) return LoadLog(store, fields, path);
    ByteTap tap(seen);
    return LoadLog(store, fields, path, &tap);
}

std::string LoadFailure(const LoadOutcome& outcome) {
    switch (outcome.Result) {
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

}  // namespace orbilog
