#include "telemetry/LogFollower.h"

#include <algorithm>

namespace orbilog {

// The open log as the road reads it, keeping the fingerprint of what was
// read: its first bytes and the bytes just before the offset.
class LogFollower::Fingerprinted final : public ByteSource {
public:
    static constexpr std::size_t Width = 64;

    explicit Fingerprinted(LogFile& file) : file_(file) {}

    std::int64_t Read(char* buffer, std::size_t count, std::string& reason) override {
        const std::int64_t got = file_.Read(buffer, count, reason);
        if (got <= 0) return got;
        const std::string_view bytes(buffer, static_cast<std::size_t>(got));
        if (head_.size() < Width) head_.append(bytes.substr(0, Width - head_.size()));
        if (bytes.size() >= Width) {
            tail_.assign(bytes.substr(bytes.size() - Width));
        } else {
            tail_.append(bytes);
            if (tail_.size() > Width) tail_.erase(0, tail_.size() - Width);
        }
        offset_ += static_cast<std::uint64_t>(got);
        return got;
    }

    // Whether the file still holds what was read where it was read; false
    // with reason set when that cannot be told.
    bool StillHolds(bool& same, std::string& reason) const {
        same = Holds(0, head_, reason) && Holds(offset_ - tail_.size(), tail_, reason);
        return reason.empty();
    }

    std::uint64_t Offset() const { return offset_; }

private:
    bool Holds(std::uint64_t at, const std::string& expected, std::string& reason) const {
        if (expected.empty()) return true;
        char now[Width];
        const std::int64_t got = file_.ReadAt(at, now, expected.size(), reason);
        return got == static_cast<std::int64_t>(expected.size()) && std::equal(expected.begin(), expected.end(), now);
    }

    LogFile& file_;
    std::string head_;
    std::string tail_;
    std::uint64_t offset_ = 0;
};

LogFollower::LogFollower(TelemetryStore& store, StatusFields& fields, RawLogObserver* observer)
    : road_(store, fields, observer) {}

LogFollower::~LogFollower() = default;

bool LogFollower::Open(const std::string& path, std::string& reason) {
    file_ = OpenLogFile(path, reason);
    FileStatus status;
    if (!file_ || !file_->Status(status, reason)) {
        file_.reset();
        return false;
    }
    source_ = std::make_unique<Fingerprinted>(*file_);
    path_ = path;
    identity_ = status.Identity;
    return true;
}

std::uint64_t LogFollower::BytesRead() const { return source_ ? source_->Offset() : 0; }

LogFollower::Step LogFollower::End(State state, std::string reason) {
    ended_.Result = state;
    ended_.Reason = std::move(reason);
    return ended_;
}

LogFollower::Step LogFollower::ReadAppended(const std::function<bool()>& goOn) {
    if (ended_.Result != State::Following) {
        Step again = ended_;
        again.ReadBytes = false;
        return again;
    }

    std::string reason;
    FileStatus open;
    if (!file_ || !file_->Status(open, reason)) return End(State::CannotRead, reason);
    if (open.Size < source_->Offset()) return End(State::Shrunk, "the file shrank");
    bool same = true;
    if (!source_->StillHolds(same, reason)) return End(State::CannotRead, reason);
    if (!same) return End(State::Rewritten, "the file was rewritten");

    // Every byte still readable through the open file is read before the
    // name is judged: a log renamed or replaced keeps what was written to it.
    Step step;
    const LogRoad::Stretch stretch = road_.Read(*source_, LargestReadBlock, goOn);
    step.ReadBytes = stretch.Bytes > 0;
    if (step.ReadBytes || stretch.Result != LogRoad::Halt::End) road_.Parser().WriteProgress();
    switch (stretch.Result) {
    case LogRoad::Halt::Failed: {
        Step failed = End(State::CannotRead, stretch.Reason);
        failed.ReadBytes = step.ReadBytes;
        return failed;
    }
    case LogRoad::Halt::Cut: {
        Step cut = End(State::Truncated, {});
        cut.ReadBytes = step.ReadBytes;
        return cut;
    }
    case LogRoad::Halt::Paused:
        return step;  // more is waiting; the name is judged once it is read
    case LogRoad::Halt::End:
        break;
    }

    FileStatus named;
    if (!PathStatus(path_, named, reason)) {
        // Gone from its name: under another name when it still has one.
        FileStatus now;
        const bool renamed = file_->Status(now, reason) && now.Links > 0;
        Step gone = End(State::Replaced, renamed ? "the file was renamed" : "the file was removed");
        gone.ReadBytes = step.ReadBytes;
        return gone;
    }
    if (!(named.Identity == identity_)) {
        Step replaced = End(State::Replaced, "the file was replaced by another");
        replaced.ReadBytes = step.ReadBytes;
        return replaced;
    }
    return step;
}

}  // namespace orbilog
