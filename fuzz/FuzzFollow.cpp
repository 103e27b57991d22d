// Following a log that grows by pieces whose sizes the input's own bytes
// choose: every look must find the log still following (it only grew), every
// line written for --follow must be one JSON object, and at the end the store
// must be the one a whole load of the same bytes leaves.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "FuzzSupport.h"
#include "output/FollowLines.h"
#include "output/OutputWriter.h"
#include "telemetry/LogFollower.h"

using namespace orbilog;
using namespace orbilog::fuzz;

namespace {

// The lines --follow writes, gathered.
class Lines final : public RawLogObserver {
public:
    explicit Lines(std::string& text) : out_(text) {}
    void FrameHeader(int frame, std::string_view date, std::string_view time) override {
        prefix_ = output::RowPrefix(frame, date, time);
        output::WriteHeaderLine(out_, frame, date, time);
    }
    void RowDecoded(int, std::string_view row) override { output::WriteRowLine(out_, prefix_, row); }
    void Flush() { FUZZ_CHECK(out_.Flush()); }

private:
    output::OutputWriter out_;
    std::string prefix_;
};

void Append(int fd, const std::uint8_t* data, std::size_t size) {
    for (std::size_t done = 0; done < size;) {
        const ssize_t wrote = ::write(fd, data + done, size - done);
        FUZZ_CHECK(wrote > 0);
        done += static_cast<std::size_t>(wrote);
    }
}

// Each line an object, its texts escaped: no byte below 0x20 inside.
void CheckLines(std::string_view text) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        FUZZ_CHECK(end != std::string_view::npos);
        const std::string_view line = text.substr(0, end);
        FUZZ_CHECK(line.size() >= 2 && line.front() == '{' && line.back() == '}');
        for (const char c : line) FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20);
        text.remove_prefix(end + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto followed = std::make_unique<TelemetryStore>();
    static const auto whole = std::make_unique<TelemetryStore>();
    // The log ends with a line end, so that nothing waits for one when following stops.
    std::string bytes(reinterpret_cast<const char*>(data), size);
    bytes += '\n';
    const auto* all = reinterpret_cast<const std::uint8_t*>(bytes.data());

    const int fd = ::memfd_create("orbilog-follow.raw", MFD_CLOEXEC);
    FUZZ_CHECK(fd >= 0);
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    StartNewLog(*followed, path);
    CheckingFields fields(*followed, false);
    std::string text;
    Lines lines(text);
    LogFollower::State state = LogFollower::State::Following;
    {
        LogFollower follower(*followed, fields, &lines);
        std::string reason;
        FUZZ_CHECK(follower.Open(path, reason));
        std::size_t at = 0;
        for (std::size_t step = 0; at < bytes.size() && state == LogFollower::State::Following; ++step) {
            const std::size_t piece = std::min<std::size_t>(bytes.size() - at, 1 + (all[step % bytes.size()] * 13u + step) % 1021u);
            Append(fd, all + at, piece);
            at += piece;
            const LogFollower::Step look = follower.ReadAppended();
            state = look.Result;
            FUZZ_CHECK(state == LogFollower::State::Following || state == LogFollower::State::Truncated);
        }
        FUZZ_CHECK(follower.BytesRead() <= bytes.size());
    }
    ::close(fd);
    lines.Flush();
    CheckLines(text);
    CheckStore(*followed);

    StartNewLog(*whole, "whole.raw");
    CheckingFields wholeFields(*whole, false);
    LoadOutcome outcome;
    {
        RawLogParser parser(*whole, wholeFields);
        parser.Feed(bytes);
        outcome = parser.Finish();
    }
    FUZZ_CHECK((state == LogFollower::State::Truncated) == (outcome.Result == LoadOutcome::Kind::Truncated));
    FUZZ_CHECK(followed->CurrentFrame == whole->CurrentFrame);
    FUZZ_CHECK(followed->GoodValueCount == whole->GoodValueCount);
    FUZZ_CHECK(followed->BadValueCount == whole->BadValueCount);
    FUZZ_CHECK(followed->FrameLabels == whole->FrameLabels);
    FUZZ_CHECK(followed->DigitalWords == whole->DigitalWords);
    FUZZ_CHECK(std::memcmp(followed->FrameRecords.data(), whole->FrameRecords.data(), sizeof whole->FrameRecords) == 0);
    return 0;
}
