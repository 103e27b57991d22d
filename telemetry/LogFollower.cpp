#include "LogFollower.h"

namespace orbilog {
namespace {

constexpr std::size_t BlockSize = 64 * 1024;

}  // namespace

LogFollower::LogFollower(TelemetryStore& store, StatusFields& fields, RawLogObserver* observer)
    : parser_(store, fields), block_(new char[BlockSize]) {
    parser_.SetObserver(observer);
}

bool LogFollower::Open(const std::string& path, std::string& reason) {
    file_ = OpenLogFile(path, reason);
    FileStatus status;
    if (!file_ || !file_->Status(status, reason)) {
        file_.reset();
        return false;
    }
    path_ = path;
    identity_ = status.Identity;
    return true;
}

LogFollower::Step LogFollower::End(State state, std::string reason) {
    ended_.Result = state;
    ended_.Reason = std::move(reason);
    return ended_;
}

LogFollower::Step LogFollower::ReadAppended() {
    if (ended_.Result != State::Following) {
        Step again = ended_;
        again.ReadBytes = false;
        return again;
    }

    std::string reason;
    FileStatus open;
    if (!file_ || !file_->Status(open, reason)) return End(State::CannotRead, reason);
    if (open.Size < offset_) return End(State::Shrunk, "the file shrank");
    FileStatus named;
    if (!PathStatus(path_, named, reason)) return End(State::Replaced, "the file was removed");
    if (!(named.Identity == identity_)) return End(State::Replaced, "the file was replaced by another");
    if (open.Size == offset_) return {};

    Step step;
    for (;;) {
        const std::int64_t got = file_->Read(block_.get(), BlockSize, reason);
        if (got < 0) {
            parser_.WriteProgress();
            return End(State::CannotRead, reason);
        }
        if (got == 0) break;
        step.ReadBytes = true;
        offset_ += static_cast<std::uint64_t>(got);
        if (!parser_.Feed(std::string_view(block_.get(), static_cast<std::size_t>(got)))) {
            parser_.WriteProgress();
            Step cut = End(State::Truncated, {});
            cut.ReadBytes = true;
            return cut;
        }
    }
    if (step.ReadBytes) parser_.WriteProgress();
    return step;
}

}  // namespace orbilog
