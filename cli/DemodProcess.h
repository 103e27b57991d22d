#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "telemetry/LogInput.h"

namespace orbilog::cli {

// Recordings for orbilog-decode: told by their first bytes, and read as the
// log orbilog-demod makes of them, on a pipe. So orbilog-decode itself loads
// no library that reads sound, and a log is decoded as fast as before there
// were recordings.
//
// The orbilog-demod run is the one named by ORBILOG_DEMOD (an absolute
// path), else the one beside orbilog-decode, else the one in the folder
// orbilog-decode is installed to; the search path is never looked at, so a
// folder in it, or the current folder, cannot put another program in its
// place. A child still running when orbilog-decode is ended by SIGINT,
// SIGTERM, SIGHUP or SIGQUIT is stopped first; on Linux it also dies with
// orbilog-decode, however that ends. A child that writes nothing for
// ORBILOG_DEMOD_TIMEOUT seconds (DefaultSilence unless set) is stopped, and
// its recording fails.
class DemodProcessOpener final : public SourceOpener {
public:
    static constexpr std::chrono::seconds DefaultSilence{1800};

    // Takes ORBILOG_DEMOD and ORBILOG_DEMOD_TIMEOUT from the environment.
    DemodProcessOpener();

    std::size_t FirstBytesWanted() const override { return 4096; }
    bool Recognises(std::string_view firstBytes) const override;
    // The source fails its read (-1) with orbilog-demod's reason when that
    // ends with an error ("the recording is cut short"), is ended by a
    // signal, or stays silent too long.
    std::unique_ptr<ByteSource> Open(const std::string& path, std::string& reason) const override;

    // Stops every orbilog-demod started and refuses to start another: the
    // run is over (its reader has gone), and a load under way ends at once.
    void Abandon() const;

private:
    std::string program_;  // empty when there is none to run: problem_ says why
    std::string problem_;
    std::chrono::milliseconds silence_ = DefaultSilence;
    mutable std::atomic<bool> abandoned_{false};
};

}  // namespace orbilog::cli
