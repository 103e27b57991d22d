/*
 * Loads a log named on the command line into a store, reading standard input for "-" and a file
 * otherwise. It can also pass every byte read to a function, through an observer. LoadFailed turns
 * an outcome into an error line and a yes-or-no.
 */
#include "LogInput.h"

#include "Console.h"

namespace orbilog::cli {
namespace {

// Hands every byte read to a function, as an observer of the road.
class ByteTap final : public RawLogObserver {
public:
    explicit ByteTap(const std::function<void(std::string_view)>& seen) : seen_(seen) {}
    void BytesRead(std::string_view bytes) override { seen_(bytes); }
    bool WantsEveryByte() const override { return true; }

private:
    // Holds only a reference to seen, so a ByteTap must not outlive that function; LoadLog builds
    // it on its own stack for the length of one load.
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
    // An empty function leaves nothing to tap, so the load runs without an observer.
    if (!seen) return LoadLog(store, fields, path);
    ByteTap tap(seen);
    return LoadLog(store, fields, path, &tap);
}

bool LoadFailed(const std::string& path, const LoadOutcome& outcome, std::ostream& err) {
    switch (outcome.Result) {
        case LoadOutcome::Kind::CannotRead:
            err << "orbilog-decode: " << path << ": " << outcome.Reason << "\n";
            return true;
        case LoadOutcome::Kind::NoFrameHeader:
            err << "orbilog-decode: " << path << ": no frame header\n";
            return true;
        // A truncated load still has frames to decode, so it does not count as a failure here.
        case LoadOutcome::Kind::Complete:
        case LoadOutcome::Kind::Truncated:
            return false;
    }
    return false;
}

}  // namespace orbilog::cli
