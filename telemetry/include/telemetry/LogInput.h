#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "telemetry/LogRoad.h"
#include "telemetry/StatusFields.h"
#include "telemetry/TelemetryStore.h"

namespace orbilog {

// The name that stands for standard input among the logs.
inline constexpr std::string_view StandardInputName = "-";

// Standard input as the source of a log's bytes.
class StandardInput final : public ByteSource {
public:
    std::int64_t Read(char* buffer, std::size_t count, std::string& reason) override;
};

// Opens files whose log is not their bytes as they are, but text made from
// them: a recording of the beacon, which a demodulator turns into a log.
// Told apart by the file's first bytes, never by its name.
class SourceOpener {
public:
    virtual ~SourceOpener() = default;
    // How many first bytes Recognises wants to see.
    virtual std::size_t FirstBytesWanted() const = 0;
    // Whether a file that starts with these bytes is one it opens.
    virtual bool Recognises(std::string_view firstBytes) const = 0;
    // The source of the log text of the file at path; null with reason set
    // when it cannot be opened.
    virtual std::unique_ptr<ByteSource> Open(const std::string& path, std::string& reason) const = 0;
};

// Loads one log as given on the command line into the store, which the
// caller has started afresh (StartNewLog): a file, or standard input for "-";
// a file that opener recognises, through the source it opens (Truncated,
// with the source's reason, when it ended early). The observer,
// when given, is told what is read (for a recording, the log text made).
LoadOutcome LoadLog(TelemetryStore& store, StatusFields& fields, const std::string& path,
                    RawLogObserver* observer = nullptr, const SourceOpener* opener = nullptr);

// The same, handing every byte of the log to seen as well, in order, the
// bytes after a 502nd frame header included.
LoadOutcome LoadLog(TelemetryStore& store, StatusFields& fields, const std::string& path,
                    const std::function<void(std::string_view)>& seen, const SourceOpener* opener = nullptr);

// Whether opener recognises the file at path by its first bytes; false for
// standard input, a file that cannot be read, or no opener.
bool OpenerRecognises(const SourceOpener* opener, const std::string& path);

// Why a load brought nothing to decode: the reason the log cannot be read,
// or "no frame header"; empty for a load that did.
std::string LoadFailure(const LoadOutcome& outcome);

// The note for a load cut at a 502nd frame header.
std::string CutNote();
// The note for a Truncated load: cut at a 502nd frame header, or of a source
// that ended early (a recording cut short), which says why.
std::string CutNote(const LoadOutcome& outcome);

}  // namespace orbilog
