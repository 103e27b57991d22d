#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "telemetry/RawLogParser.h"

namespace orbilog {

// Where a log's bytes come from, in order from its start: a file, standard
// input, or whatever is appended to a file that is followed.
class ByteSource {
public:
    virtual ~ByteSource() = default;

    // Reads up to count bytes into buffer and returns how many were read, 0
    // at the end, or -1 with reason set when the read failed.
    virtual std::int64_t Read(char* buffer, std::size_t count, std::string& reason) = 0;

    // Once Read gave 0: why the bytes end before all that they stand for
    // (a recording cut short), or empty when they do not.
    virtual std::string EndedEarly() const { return {}; }
};

// The largest block a log is read in.
inline constexpr std::size_t LargestReadBlock = std::size_t{1} << 20;

// The block for a log of the given size: 1 MiB, or less for a smaller log,
// so that one read more finds its end.
std::size_t ReadBlockSize(std::uint64_t logSize);

// The one road by which a log's bytes reach the parser, whatever their
// source. Each block goes first to the observer's BytesRead, then to the
// parser; after a 502nd frame header the source is read on only when the
// observer wants every byte. Kept across calls, so that a followed log is
// parsed on where the last call left it.
class LogRoad {
public:
    LogRoad(TelemetryStore& store, StatusFields& fields, RawLogObserver* observer = nullptr);

    enum class Halt {
        End,     // the source gave 0: nothing more for now
        Failed,  // a read failed; Reason says why
        Cut,     // a 502nd frame header: nothing more is decoded
        Paused,  // goOn said no between blocks
    };
    struct Stretch {
        Halt Result = Halt::End;
        std::uint64_t Bytes = 0;  // read in this call
        std::string Reason;
    };

    // Reads blocks of up to blockSize bytes from source until one of the
    // halts above. goOn, when given, is asked after each block that was read.
    Stretch Read(ByteSource& source, std::size_t blockSize, const std::function<bool()>& goOn = {});

    RawLogParser& Parser() { return parser_; }

private:
    RawLogParser parser_;
    RawLogObserver* observer_;
    std::unique_ptr<char[]> block_;
    std::size_t blockCapacity_ = 0;
};

// Loads a whole source into the store, which the caller has started afresh
// (StartNewLog): busy first, idle last, also when an exception leaves it.
LoadOutcome LoadFromSource(TelemetryStore& store, StatusFields& fields, ByteSource& source, std::size_t blockSize,
                           RawLogObserver* observer = nullptr);

}  // namespace orbilog
