/*
 * Moves a log from a ByteSource to the parser, and to an observer when one is given, in blocks
 * held in one buffer that only grows. Read stops at the end of input, on a failure, on a stopped
 * parser, or on a pause asked for by goOn. LoadFromSource runs one whole read, then finishes or
 * abandons the parser.
 */
#include "telemetry/LogRoad.h"

#include <algorithm>

#include "telemetry/BusyGuard.h"

namespace orbilog {

std::size_t ReadBlockSize(std::uint64_t logSize) {
    // A 0-byte log gets 4096, a 10000-byte log gets 10001, and a huge one gets LargestReadBlock.
    return static_cast<std::size_t>(std::clamp<std::uint64_t>(logSize + 1, 4096, LargestReadBlock));
}

LogRoad::LogRoad(TelemetryStore& store, StatusFields& fields, RawLogObserver* observer)
    : parser_(store, fields), observer_(observer) {
    parser_.SetObserver(observer);
}

LogRoad::Stretch LogRoad::Read(ByteSource& source, std::size_t blockSize, const std::function<bool()>& goOn) {
    if (blockSize > blockCapacity_) {
        block_.reset(new char[blockSize]);
        blockCapacity_ = blockSize;
    }
    const bool everyByte = observer_ && observer_->WantsEveryByte();
    Stretch stretch;
    for (;;) {
        // A stopped parser ends the stretch at once unless the observer wants every byte, in which
        // case reading goes on for the observer alone.
        if (parser_.Stopped() && !everyByte) {
            stretch.Result = Halt::Cut;
            return stretch;
        }
        const std::int64_t got = source.Read(block_.get(), blockSize, stretch.Reason);
        if (got < 0) {
            stretch.Result = Halt::Failed;
            return stretch;
        }
        if (got == 0) {
            // End of input after the parser stopped still counts as a cut.
            stretch.Result = parser_.Stopped() ? Halt::Cut : Halt::End;
            return stretch;
        }
        stretch.Bytes += static_cast<std::uint64_t>(got);
        const std::string_view bytes(block_.get(), static_cast<std::size_t>(got));
        if (observer_) observer_->BytesRead(bytes);
        if (!parser_.Stopped()) parser_.Feed(bytes);
        if (goOn && !goOn()) {
            stretch.Result = Halt::Paused;
            return stretch;
        }
    }
}

LoadOutcome LoadFromSource(TelemetryStore& store, StatusFields& fields, ByteSource& source, std::size_t blockSize,
                           RawLogObserver* observer) {
    LogRoad road(store, fields, observer);
    const BusyGuard busy(fields);
    const LogRoad::Stretch stretch = road.Read(source, blockSize);
    if (stretch.Result == LogRoad::Halt::Failed) {
        road.Parser().Abandon();
        LoadOutcome failed;
        failed.Result = LoadOutcome::Kind::CannotRead;
        failed.Reason = stretch.Reason;
        return failed;
    }
    return road.Parser().Finish();
}

}  // namespace orbilog
