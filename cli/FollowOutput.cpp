#include "FollowOutput.h"

#include <cerrno>
#include <cstdint>
#include <chrono>
#include <cstring>
#include <memory>

#include <nlohmann/json.hpp>

#include "Console.h"
#include "DecodeOutput.h"
#include "LogInput.h"
#include "NumberText.h"

namespace orbilog::cli {
namespace {

using Json = nlohmann::ordered_json;

// A value as a JSON number whose text is exactly its plain decimal text, as
// the decoder's JSON writes it; null for NoValue.
Json ValueJson(float value) {
    if (value == NoValue) return nullptr;
    const std::string text = PlainDecimalText(value, ".");
    if (text.find('.') == std::string::npos) {
        std::int64_t whole = 0;
        ReadInteger(text, whole);
        return whole;
    }
    double number = 0;
    ReadDecimal(text, number);
    return number;
}

// How long to wait between looks while nothing comes; a signal ends the wait.
constexpr int PauseMilliseconds = 100;

// The longest that decoded lines wait in the buffer while a log is caught up.
constexpr auto FlushEvery = std::chrono::milliseconds(100);

Json FrameJson(std::string_view type, int frame, std::string_view date, std::string_view time) {
    Json line;
    line["type"] = type;
    line["frame"] = frame;
    line["date"] = date;
    line["time"] = time;
    return line;
}

// Gathers the lines and writes them in large pieces: when the buffer is
// full, and whenever Flush is called. Remembers the first failed write.
class LineWriter final : public RawLogObserver {
public:
    explicit LineWriter(std::FILE* out) : out_(out) { buffer_.reserve(BufferSize + 4096); }

    void FrameHeader(int frame, std::string_view date, std::string_view time) override {
        date_ = date;
        time_ = time;
        Put(HeaderLine(frame, date, time));
    }
    void RowDecoded(int frame, std::string_view row) override { Put(RowLine(frame, date_, time_, row)); }

    // Writes what is gathered; false once a write has failed.
    bool Flush() {
        if (!failed_ && !buffer_.empty()) {
            errno = 0;
            if (std::fwrite(buffer_.data(), 1, buffer_.size(), out_) != buffer_.size() || std::fflush(out_) != 0) {
                failed_ = true;
                reason_ = errno != 0 ? std::strerror(errno) : "output refused";
            }
        }
        buffer_.clear();
        lastFlush_ = std::chrono::steady_clock::now();
        return !failed_;
    }

    // Flushes when the lines have waited long enough; false once a write has failed.
    bool FlushWhenDue() {
        if (std::chrono::steady_clock::now() - lastFlush_ >= FlushEvery) return Flush();
        return !failed_;
    }

    bool Failed() const { return failed_; }
    const std::string& Reason() const { return reason_; }

private:
    static constexpr std::size_t BufferSize = 1 << 18;

    void Put(const std::string& line) {
        if (failed_) return;
        buffer_ += line;
        if (buffer_.size() >= BufferSize) Flush();
    }

    std::FILE* out_;
    std::string buffer_;
    std::chrono::steady_clock::time_point lastFlush_ = std::chrono::steady_clock::now();
    std::string date_;
    std::string time_;
    bool failed_ = false;
    std::string reason_;
};

// Status fields that keep nothing: the lines carry what is followed.
class NoFields final : public StatusFields {
public:
    void Write(FieldId, std::string_view) override {}
    void SetBusy(bool) override {}
    std::string DecimalSeparator() const override { return "."; }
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
    std::fprintf(err, "orbilog-decode: %s: warning: only the first 501 frames were read\n", path.c_str());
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

std::string HeaderLine(int frame, std::string_view date, std::string_view time) {
    return FrameJson("header", frame, date, time).dump() + "\n";
}

std::string RowLine(int frame, std::string_view date, std::string_view time, std::string_view row) {
    Json line = FrameJson("row", frame, date, time);
    Json fields = Json::array();
    for (const RowField& field : DescribeRow(row)) {
        Json described;
        described["channel"] = field.Channel;
        described["good"] = field.Good;
        if (field.Channel >= 0 && field.Channel < AnalogChannels) described["value"] = ValueJson(field.Value);
        if (field.Channel >= AnalogChannels && field.Channel < SlotsPerFrame) described["word"] = field.Word;
        fields.push_back(std::move(described));
    }
    line["fields"] = std::move(fields);
    return line.dump() + "\n";
}

int FollowLog(const std::string& path, std::FILE* out, std::FILE* err, const volatile std::sig_atomic_t& stop) {
    auto store = std::make_unique<TelemetryStore>();
    StartNewLog(*store, path);
    NoFields fields;
    LineWriter writer(out);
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
