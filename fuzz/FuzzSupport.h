#pragma once

// Checks shared by the fuzz targets. A failed check aborts, which libFuzzer
// reports as a finding together with the input.

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "telemetry/Telemetry.h"

namespace orbilog::fuzz {

[[noreturn]] inline void Fail(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
    std::abort();
}

#define FUZZ_CHECK(condition) \
    do {                                                                          \
        if (!(condition)) ::orbilog::fuzz::Fail(#condition, __FILE__, __LINE__); \
    } while (false)

// Status fields that keep the last text of each field and check, at every
// write, that the load keeps the store within its bounds and its counters
// from going down.
class CheckingFields : public StatusFields {
public:
    CheckingFields(const TelemetryStore& store, bool everyWrite) : store_(store), everyWrite_(everyWrite) {}

    void Write(FieldId field, std::string_view text) override {
        FUZZ_CHECK(store_.CurrentFrame >= 0 && store_.CurrentFrame < FrameCapacity);
        FUZZ_CHECK(store_.CurrentFrame >= lastFrame_);
        FUZZ_CHECK(store_.GoodValueCount >= lastGood_);
        FUZZ_CHECK(store_.BadValueCount >= lastBad_);
        lastFrame_ = store_.CurrentFrame;
        lastGood_ = store_.GoodValueCount;
        lastBad_ = store_.BadValueCount;
        FUZZ_CHECK(SlotOf(field) >= 0);
        writes.emplace_back(FieldKey(field), std::string(text));
        last[FieldKey(field)] = std::string(text);
    }
    void SetBusy(bool busy) override { busyChanges.push_back(busy); }
    bool WantsEveryWrite() const override { return everyWrite_; }

    std::vector<std::pair<std::string, std::string>> writes;
    std::map<std::string, std::string> last;
    std::vector<bool> busyChanges;

private:
    const TelemetryStore& store_;
    bool everyWrite_;
    int lastFrame_ = 0;
    std::uint64_t lastGood_ = 0;
    std::uint64_t lastBad_ = 0;
};

// What every load leaves behind in a store that was reset before it: frames
// 0..CurrentFrame hold NoValue or a calibrated value in each analog slot and
// NoValue in each digital slot; every later frame is empty.
inline void CheckStore(const TelemetryStore& store) {
    FUZZ_CHECK(store.CurrentFrame >= 0 && store.CurrentFrame < FrameCapacity);
    for (int frame = 0; frame < FrameCapacity; ++frame) {
        const FrameRecord& record = store.FrameRecords[static_cast<std::size_t>(frame)];
        for (int ch = 0; ch < SlotsPerFrame; ++ch) {
            const float value = record[static_cast<std::size_t>(ch)];
            if (frame > store.CurrentFrame || ch >= AnalogChannels) {
                FUZZ_CHECK(value == NoValue);
            } else {
                FUZZ_CHECK(value == NoValue || (value >= -4514.4f && value <= 4995.0f));
            }
        }
        if (frame > store.CurrentFrame) FUZZ_CHECK(store.FrameLabels[static_cast<std::size_t>(frame)].empty());
    }
}

}  // namespace orbilog::fuzz
