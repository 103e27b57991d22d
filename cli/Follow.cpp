#include "Follow.h"

#include <cerrno>
#include <cstdint>
#include <chrono>
#include <cstring>
#include <memory>

#include "Console.h"
#include "output/FollowLines.h"
#include "output/OutputWriter.h"
#include "telemetry/LogInput.h"
#include "telemetry/Telemetry.h"

namespace orbilog::cli {
namespace {

using output::ByteSink;
using output::OutputWriter;
using output::RowPrefix;
using output::WriteHeaderLine;
using output::WriteRowLine;

// How long to wait between looks while nothing comes; a signal ends the wait.
constexpr int PauseMilliseconds = 100;

// The longest that decoded lines wait in the buffer while a log is caught up.
constexpr auto FlushEvery = std::chrono::milliseconds(100);

// Gathers the lines and writes them in large pieces: when the buffer is
// full, and whenever Flush is called. Remembers the first failed write.
class LineWriter final : public RawLogObserver {
public:
    explicit LineWriter(ByteSink& out) : out_(out) {}

    void FrameHeader(int frame, std::string_view date, std::string_view time) override {
        rowPrefix_ = RowPrefix(frame, date, time);
        WriteHeaderLine(out_, frame, date, time);
    }
    void RowDecoded(int, std::string_view row) override { WriteRowLine(out_, rowPrefix_, row); }

    // Writes what is gathered; false once a write has failed.
    bool Flush() {
        lastFlush_ = std::chrono::steady_clock::now();
        return out_.Flush();
    }

    // Flushes when the lines have waited long enough; false once a write has failed.
    bool FlushWhenDue() {
        if (std::chrono::steady_clock::now() - lastFlush_ >= FlushEvery) return Flush();
        return !out_.Failed();
    }

    const std::string& Reason() const { return out_.Error(); }

private:
    OutputWriter out_;
    std::chrono::steady_clock::time_point lastFlush_ = std::chrono::steady_clock::now();
    std::string rowPrefix_;
};

// Status fields that keep nothing: the lines carry what is followed.
class NoFields final : public StatusFields {
public:
    void Write(FieldId, std::string_view) override {}
    void SetBusy(bool) override {}
    bool WantsEveryWrite() const override { return false; }
};

int Fail(std::FILE* err, const std::string& path, const std::string& reason) {
    std::fprintf(err, "orbilog-decode: %s: %s\n", path.c_str(), reason.c_str());
    return 1;
}

int WriteError(std::FILE* err, const std::string& reason) {
    std::fprintf(err, "orbilog-decode: write error: %s\n", reason.c_str());
    return 1;
}

int CutWarning(std::FILE* err, const std::string& path) {
    std::fprintf(err, "orbilog-decode: %s: %s\n", path.c_str(), CutNote().c_str());
    return 0;
}

// Standard input, followed until its end: each read takes what is there.
int FollowInput(const std::string& path, TelemetryStore& store, NoFields& fields, LineWriter& writer,
                const volatile std::sig_atomic_t& stop, std::FILE* err) {
    LogRoad road(store, fields, &writer);
    StandardInput input;
    std::string reason;
    while (!stop) {
        if (!WaitForInput(PauseMilliseconds)) {
            if (OutputGone(0, reason)) return WriteError(err, reason);
            continue;
        }
        const LogRoad::Stretch stretch = road.Read(input, LargestReadBlock, [] { return false; });
        if (!writer.Flush()) return WriteError(err, writer.Reason());
        switch (stretch.Result) {
        case LogRoad::Halt::Paused:
            if (road.Parser().Stopped()) return CutWarning(err, path);
            break;
        case LogRoad::Halt::End:
            road.Parser().Finish();  // a last row without its line end
            return writer.Flush() ? 0 : WriteError(err, writer.Reason());
        case LogRoad::Halt::Cut:
            return CutWarning(err, path);
        case LogRoad::Halt::Failed:
            return Fail(err, path, stretch.Reason);
        }
    }
    return 0;
}

}  // namespace

int FollowLog(const std::string& path, std::FILE* err, const volatile std::sig_atomic_t& stop) {
    auto store = std::make_unique<TelemetryStore>();
    StartNewLog(*store, path);
    NoFields fields;
    LineOutput output(stop);
    LineWriter writer(output);
    if (path == StandardInputName) return FollowInput(path, *store, fields, writer, stop, err);

    LogFollower follower(*store, fields, &writer);
    std::string reason;
    if (!follower.Open(path, reason)) return Fail(err, path, reason);

    // While behind, the lines go out at least every 100 ms, and a signal ends
    // the catching up between two blocks.
    const auto goOn = [&] { return !stop && writer.FlushWhenDue(); };
    while (!stop) {
        const LogFollower::Step step = follower.ReadAppended(goOn);
        if (!writer.Flush()) return WriteError(err, writer.Reason());
        switch (step.Result) {
        case LogFollower::State::Following:
            break;
        case LogFollower::State::Truncated:
            return CutWarning(err, path);
        case LogFollower::State::Shrunk:
        case LogFollower::State::Rewritten:
        case LogFollower::State::Replaced:
        case LogFollower::State::CannotRead:
            return Fail(err, path, step.Reason);
        }
        if (!step.ReadBytes && OutputGone(PauseMilliseconds, reason)) return WriteError(err, reason);
    }
    return 0;
}

}  // namespace orbilog::cli
