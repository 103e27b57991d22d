#include "FollowOutput.h"

#include <cerrno>
#include <cstdint>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include <nlohmann/json.hpp>

#include "DecodeOutput.h"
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

// How long to sleep between looks at the file's size while nothing comes.
constexpr auto Pause = std::chrono::milliseconds(200);

Json FrameJson(std::string_view type, int frame, std::string_view date, std::string_view time) {
    Json line;
    line["type"] = type;
    line["frame"] = frame;
    line["date"] = date;
    line["time"] = time;
    return line;
}

// Writes each line as it comes, and remembers the first failed write.
class LineWriter final : public RawLogObserver {
public:
    explicit LineWriter(std::FILE* out) : out_(out) {}

    void FrameHeader(int frame, std::string_view date, std::string_view time) override {
        date_ = date;
        time_ = time;
        Put(HeaderLine(frame, date, time));
    }
    void RowDecoded(int frame, std::string_view row) override { Put(RowLine(frame, date_, time_, row)); }

    bool Failed() const { return failed_; }
    const std::string& Reason() const { return reason_; }

private:
    void Put(const std::string& line) {
        if (failed_) return;
        errno = 0;
        if (std::fwrite(line.data(), 1, line.size(), out_) != line.size() || std::fflush(out_) != 0) {
            failed_ = true;
            reason_ = errno != 0 ? std::strerror(errno) : "output refused";
        }
    }

    std::FILE* out_;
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
