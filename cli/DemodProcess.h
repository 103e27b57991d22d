#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "telemetry/LogInput.h"

namespace orbilog::cli {

// Recordings for orbilog-decode: told by their first bytes, and read as the
// log orbilog-demod (beside orbilog-decode) makes of them, on a pipe. So
// orbilog-decode itself loads no library that reads sound, and a log is
// decoded as fast as before there were recordings.
class DemodProcessOpener final : public SourceOpener {
public:
    std::size_t FirstBytesWanted() const override { return 4096; }
    bool Recognises(std::string_view firstBytes) const override;
    // The source fails its read (-1) with orbilog-demod's reason when that
    // ends with an error: "the recording is cut short".
    std::unique_ptr<ByteSource> Open(const std::string& path, std::string& reason) const override;
};

}  // namespace orbilog::cli
