// Loading a raw log from a file: opened through LogFile, read along the log road.

#include "telemetry/RawLogReader.h"

#include <memory>

#include "telemetry/BusyGuard.h"
#include "telemetry/LogFile.h"

namespace orbilog {

LoadOutcome LoadRawLog(TelemetryStore& store, StatusFields& fields, const std::string& path,
                       RawLogObserver* observer) {
    std::string reason;
    const std::unique_ptr<LogFile> file = OpenLogFile(path, reason);
    if (!file) {
        const BusyGuard busy(fields);  // a load that fails to open still brackets itself
        store.CurrentFrame = 0;
        LoadOutcome failed;
        failed.Result = LoadOutcome::Kind::CannotRead;
        failed.Reason = reason;
        return failed;
    }
    return LoadFromSource(store, fields, *file, ReadBlockSize(file->Size()), observer);
}

}  // namespace orbilog
