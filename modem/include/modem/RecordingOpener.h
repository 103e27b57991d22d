#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "modem/Recording.h"
#include "telemetry/LogInput.h"

namespace orbilog::modem {

// Recordings of the beacon wherever a log is taken: told by their first
// bytes, read as the log text the demodulator makes of them.
class RecordingOpener final : public SourceOpener {
public:
    // progress, when given, is told how far each recording is demodulated,
    // and may stop it.
    explicit RecordingOpener(DemodProgress progress = {}) : progress_(std::move(progress)) {}

    std::size_t FirstBytesWanted() const override { return 4096; }
    bool Recognises(std::string_view firstBytes) const override { return LooksLikeRecording(firstBytes); }
    std::unique_ptr<ByteSource> Open(const std::string& path, std::string&) const override {
        return std::make_unique<RecordingSource>(path, progress_);
    }

private:
    DemodProgress progress_;
};

}  // namespace orbilog::modem
