#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "LogFile.h"
#include "RawLogReader.h"

namespace orbilog {

// Follows a raw log while it grows: reads it from its start into the store,
// then only the bytes appended since, through one RawLogParser. After each
// read the fields show what a load of the bytes so far would show, except
// that an item still waiting for its line end stays pending.
class LogFollower {
public:
    enum class State {
        Following,   // still the same file; more may come
        Shrunk,      // the file became shorter than what was read
        Replaced,    // the path names another file now, or nothing
        Truncated,   // a 502nd frame header: frames 0..500 kept, nothing more is read
        CannotRead,  // a read failed
    };
    struct Step {
        State Result = State::Following;
        bool ReadBytes = false;  // something was appended and read
        std::string Reason;      // why following ended, for Shrunk, Replaced and CannotRead
    };

    // The store is reset by the caller; the observer may be null.
    LogFollower(TelemetryStore& store, StatusFields& fields, RawLogObserver* observer = nullptr);

    // Opens the log; false, with the system's reason, when it cannot be read.
    bool Open(const std::string& path, std::string& reason);

    // Reads what was appended since the last call. Once the result is other
    // than Following, further calls read nothing and give the same result.
    Step ReadAppended();

    std::uint64_t BytesRead() const { return offset_; }
    bool FoundHeader() const { return parser_.FoundHeader(); }

private:
    Step End(State state, std::string reason);

    RawLogParser parser_;
    std::unique_ptr<LogFile> file_;
    std::string path_;
    FileIdentity identity_;
    std::uint64_t offset_ = 0;
    Step ended_;
    std::unique_ptr<char[]> block_;
};

}  // namespace orbilog
