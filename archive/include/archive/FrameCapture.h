#pragma once

#include <array>
#include <string>
#include <string_view>

#include "telemetry/Telemetry.h"

namespace orbilog::archive {

// Keeps each frame's date, and the status words each frame carries. The
// store's words hold the last reading of each status channel, whichever
// frame it came in: they are taken and cleared at every frame header, so
// that what is there at the next header came with the frame before it.
class FrameCapture : public StatusFields {
public:
    explicit FrameCapture(TelemetryStore& store) : store_(store) {}

    void Write(FieldId field, std::string_view text) override {
        if (field != field::Date) return;  // the date: written once per frame header
        const int frame = store_.CurrentFrame;
        if (frame > 0) TakeWords(frame - 1);
        Dates[static_cast<std::size_t>(frame)] = text;
    }
    void SetBusy(bool) override {}
    bool WantsEveryWrite() const override { return false; }

    // Call once after the load: the last frame's words.
    void Finish() { TakeWords(store_.CurrentFrame); }

    std::array<std::string, FrameCapacity> Dates;
    std::array<std::array<std::string, DigitalWordCount>, FrameCapacity> Words;

private:
    void TakeWords(int frame) {
        auto& words = Words[static_cast<std::size_t>(frame)];
        for (std::size_t i = 0; i < words.size(); ++i) {
            words[i] = std::move(store_.DigitalWords[i]);
            store_.DigitalWords[i].clear();
        }
    }

    TelemetryStore& store_;
};

}  // namespace orbilog::archive
