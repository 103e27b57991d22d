// A log the page holds in memory, decoded and written as orbilog-decode does
// for a file of those bytes at that path.

#include <memory>
#include <string>
#include <string_view>

#include "Buffers.h"
#include "output/DecodeCsv.h"
#include "output/DecodeJson.h"
#include "telemetry/LogInput.h"
#include "telemetry/LogRoad.h"
#include "telemetry/TelemetryStore.h"

namespace orbilog::web {
namespace {

// Each Read hands out up to count bytes from the front of what is left and moves past them. It
// returns 0 once the bytes are used up and never writes the message argument.
class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::string_view bytes) : rest_(bytes) {}
    std::int64_t Read(char* buffer, std::size_t count, std::string&) override {
        // For example, with 10 bytes left, a request for 4 copies 4 and leaves 6, and a later
        // request for 8 copies those 6.
        const std::size_t n = count < rest_.size() ? count : rest_.size();
        rest_.copy(buffer, n);
        rest_.remove_prefix(n);
        return static_cast<std::int64_t>(n);
    }

private:
    std::string_view rest_;
};

// The store is large (501 frames of every channel): one, kept for every call.
TelemetryStore& Store() {
    // This is made on the first call and reused after that, which is why each decode begins with
    // StartNewLog.
    static const std::unique_ptr<TelemetryStore> store = std::make_unique<TelemetryStore>();
    return *store;
}

// This outlives the call so that the page can read it through orbilog_message. Each decode clears
// it.
std::string& Message() {
    static std::string message;
    return message;
}

// The desktop window's words for a load that brought nothing, or was cut.
std::string NoFrameHeaderMessage(const std::string& name, std::size_t size) {
    // A log of size 0 gets the empty-file text, and any other size gets the no-header text.
    return size == 0 ? "The file is empty: " + name : "No frame header was found in " + name + ".";
}

std::string CutMessage(const std::string& name) {
    const std::string frames = std::to_string(FrameCapacity);
    return name + " holds more than " + frames + " frames. Only the first " + frames + " frames were read.";
}

enum Status : std::int32_t { Read = 0, Refused = 1, Cut = 3 };

}  // namespace
}  // namespace orbilog::web

using namespace orbilog;
using namespace orbilog::web;

ORBILOG_EXPORT(orbilog_decode)
std::int32_t orbilog_decode(std::uint32_t pathSize, std::uint32_t logSize, std::int32_t format) {
    // The input buffer holds the path bytes followed directly by the log bytes. With pathSize 10
    // and logSize 100, the first 10 bytes are the path and the next 100 are the log.
    const std::string_view input = Input(std::size_t{pathSize} + logSize);
    const std::string path(input.substr(0, pathSize));
    // Cutting at path.size() keeps the offset within input. If Input clamped the view to less than
    // pathSize, the path is shortened and the log is empty.
    const std::string_view log = input.substr(path.size());

    TelemetryStore& store = Store();
    StartNewLog(store, path);
    output::RecordingFields fields;
    MemorySource source(log);
    const LoadOutcome outcome = LoadFromSource(store, fields, source, ReadBlockSize(log.size()));

    Message().clear();
    // A log that cannot be read gets the same message as one with no frame header.
    if (outcome.Result == LoadOutcome::Kind::NoFrameHeader || outcome.Result == LoadOutcome::Kind::CannotRead) {
        Message() = NoFrameHeaderMessage(path, log.size());
        SetOutput(Message());
        return Refused;
    }
    // Format 1 gives CSV, and any other value gives JSON.
    SetOutput(format == 1 ? output::DecodeCsv(store, outcome) : output::DecodeJson(path, store, fields, outcome));
    if (outcome.Result == LoadOutcome::Kind::Truncated) {
        // The frames that were read are already in the output, and the message only adds the
        // notice.
        Message() = CutMessage(path);
        return Cut;
    }
    return Read;
}

// The address stays meaningful until the next decode changes Message.
ORBILOG_EXPORT(orbilog_message) std::uint32_t orbilog_message() { return Address(Message().data()); }

ORBILOG_EXPORT(orbilog_message_size) std::uint32_t orbilog_message_size() {
    return static_cast<std::uint32_t>(Message().size());
}
