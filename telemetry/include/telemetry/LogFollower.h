#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "telemetry/LogFile.h"
#include "telemetry/LogRoad.h"

namespace orbilog {

// Follows a raw log while it grows: reads it from its start into the store,
// then only the bytes appended since, along one LogRoad. After each look the
// fields show what a load of the bytes so far would show, except that an
// item still waiting for its line end stays pending.
//
// Each look first checks that what was read is still there (the fingerprint:
// the log's first bytes and the bytes just before the read offset), then
// reads every byte still readable through the open file, and only then asks
// whether the name still leads to that file. So no byte written before a
// rename, removal or replacement is lost, and no byte of a rewritten log is
// taken as continuing the old one.
class LogFollower {
public:
    enum class State {
        Following,   // still the same file; more may come
        Shrunk,      // the file became shorter than what was read
        Rewritten,   // what was read is no longer what the file holds
        Replaced,    // the path names another file now, or nothing
        Truncated,   // a 502nd frame header: frames 0..500 kept, nothing more is read
        CannotRead,  // a read failed
    };
    struct Step {
        State Result = State::Following;
        bool ReadBytes = false;  // something was appended and read
        std::string Reason;      // why following ended, for Shrunk, Rewritten, Replaced and CannotRead
    };

    // The store is started afresh by the caller; the observer may be null.
    LogFollower(TelemetryStore& store, StatusFields& fields, RawLogObserver* observer = nullptr);
    ~LogFollower();

    // Opens the log; false, with the system's reason, when it cannot be read.
    bool Open(const std::string& path, std::string& reason);

    // Looks at the log and reads what was appended since the last look, in
    // blocks of up to 1 MiB. goOn, when given, is asked after each block: when
    // it says no, the look ends early and the next one reads on. Once the
    // result is other than Following, further calls read nothing and give the
    // same result.
    Step ReadAppended(const std::function<bool()>& goOn = {});

    std::uint64_t BytesRead() const;

private:
    class Fingerprinted;
    Step End(State state, std::string reason);

    LogRoad road_;
    std::unique_ptr<LogFile> file_;
    std::unique_ptr<Fingerprinted> source_;
    std::string path_;
    FileIdentity identity_;
    Step ended_;
};

}  // namespace orbilog
