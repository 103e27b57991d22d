#include "FollowOutput.h"

#include <cerrno>
#include <cstdint>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "JsonWriter.h"
#include "Module1.h"

namespace orbilog::cli {
namespace {

// How long to sleep between looks at the file's size while nothing comes.
constexpr auto Pause = std::chrono::milliseconds(200);

// The start of a line's object, up to the frame's time.
void BeginFrameLine(JsonWriter& json, std::string_view type, int frame, std::string_view date, std::string_view time) {
    json.BeginObject();
    json.Key("type");
    json.String(type);
    json.Key("frame");
    json.Integer(frame);
    json.Key("date");
    json.String(date);
    json.Key("time");
    json.String(time);
}

// Writes each line as it comes, and remembers the first failed write.
class LineWriter final : public RawLogObserver {
public:
    explicit LineWriter(std::FILE* out) : out_(out) {}

    void FrameHeader(int frame, std::string_view date, std::string_view time) override {
        date_ = date;
        time_ = time;
        WriteHeaderLine(out_, frame, date, time);
        out_.Flush();
    }
    void RowDecoded(int frame, std::string_view row) override {
        WriteRowLine(out_, frame, date_, time_, row);
        out_.Flush();
    }

    bool Failed() const { return out_.Failed(); }
    const std::string& Reason() const { return out_.Error(); }

private:
    OutputWriter out_;
    std::string date_;
    std::string time_;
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

}  // namespace

void WriteHeaderLine(OutputWriter& out, int frame, std::string_view date, std::string_view time) {
    JsonWriter json(out, 0);
    BeginFrameLine(json, "header", frame, date, time);
    json.EndObject();
    out.Put('\n');
}

void WriteRowLine(OutputWriter& out, int frame, std::string_view date, std::string_view time, std::string_view row) {
    JsonWriter json(out, 0);
    BeginFrameLine(json, "row", frame, date, time);
    json.Key("fields");
    json.BeginArray();
    for (const RowField& field : DescribeRow(row)) {
        json.BeginObject();
        json.Key("channel");
        json.Integer(field.Channel);
        json.Key("good");
        json.Bool(field.Good);
        if (field.Channel >= 0 && field.Channel < AnalogChannels) {
            json.Key("value");
            json.Value(field.Channel, field.Value);
        }
        if (field.Channel >= AnalogChannels && field.Channel < SlotsPerFrame) {
            json.Key("word");
            json.String(field.Word);
        }
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
    out.Put('\n');
}

int FollowLog(const std::string& path, std::FILE* out, std::FILE* err, const volatile std::sig_atomic_t& stop) {
    auto store = std::make_unique<TelemetryStore>();
    ResetTelemetry(*store);
    store->LogPath = path;
    NoFields fields;
    LineWriter writer(out);
    LogFollower follower(*store, fields, &writer);
    std::string reason;
    if (!follower.Open(path, reason)) return Fail(err, path, reason);

    while (!stop) {
        const LogFollower::Step step = follower.ReadAppended();
        if (writer.Failed()) {
            std::fprintf(err, "orbilog-decode: write error: %s\n", writer.Reason().c_str());
            return 1;
        }
        switch (step.Result) {
        case LogFollower::State::Following:
            break;
        case LogFollower::State::Truncated:
            std::fprintf(err, "orbilog-decode: %s: warning: only the first 501 frames were read\n", path.c_str());
            return 0;
        case LogFollower::State::Shrunk:
        case LogFollower::State::Replaced:
        case LogFollower::State::CannotRead:
            return Fail(err, path, step.Reason);
        }
        if (!step.ReadBytes) std::this_thread::sleep_for(Pause);
    }
    if (std::fflush(out) != 0) {
        std::fprintf(err, "orbilog-decode: write error: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}

}  // namespace orbilog::cli
